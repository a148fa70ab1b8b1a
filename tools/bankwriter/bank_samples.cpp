#include "bankwriter/bank_samples.h"

#include "bankwriter/bank_file_writer.h"
#include "bankwriter/view_weapon_models.h"

namespace bankwriter {

namespace {

std::vector<ModelDesc> SmallModels() {
    ModelDesc plain = BoxModel("Seed+Crate", 10.0f, "crate");
    ModelDesc bare = BoxModel("Seed+Bare", 5.0f, "bare");
    bare.textures.reset();
    ModelDesc animated = BoxModel("Seed+Barrel", 8.0f, "barrel");
    animated.uvAnims.push_back(rwwriter::UvAnimDesc{"flow", 1.0f, {{0, 1, 1, 0, 0, 0}, {1, 1, 1, 0, 0.5f, 0}}});
    animated.attachPoints = std::vector<animwriter::AttachPointDesc>{{0x544F5030u, 0, animwriter::Translation(0, 8, 0)}};
    return {plain, bare, animated};
}

// Models whose model record is not the one their kind-6 entry names (none,
// or another), and a model of the id (0, 0).
std::vector<ModelDesc> RecordsApart() {
    std::vector<ModelDesc> models = SmallModels();
    models[0].id = GodID{};
    models[1].modelRecordEntry = GodID{};
    models[2].modelRecordEntry = GodKey("Seed+Elsewhere");
    models[1].uvAnims = models[2].uvAnims;
    return models;
}

std::vector<SampleFile> BankSeeds() {
    const std::vector<ModelDesc> models = SmallModels();
    BankFileDesc cut{{models[0]}, 3u, {}};
    return {
        {"one.bin", WriteBankFile({models[0]})},
        {"three.bin", WriteBankFile(models)},
        {"count-past-file.bin", WriteBankFile(cut)},
        {"empty.bin", WriteBankFile(std::vector<ModelDesc>{})},
        {"records-apart.bin", WriteBankFile(RecordsApart())},
    };
}

// The weapon bank harness reads its first byte as the slot.
std::vector<SampleFile> WeaponBankSeeds() {
    std::vector<SampleFile> seeds = BankSeeds();
    std::uint8_t slot = 0;
    for (SampleFile& f : seeds) f.bytes.insert(f.bytes.begin(), slot++);
    return seeds;
}

// The harness asks for each record as its first header word says: the
// model as a model (type index 0), its parts left to the records that name
// them (bit 9); the reduced seed asks for it in state 1, as a weapon wanted
// for its collision (type index 9: the reduced model).
std::vector<SampleFile> ModelRecordSeeds() {
    constexpr std::uint32_t kLeftToOthers = 0x200;
    std::vector<SampleFile> seeds;
    for (const ModelDesc& m : SmallModels()) {
        GodRecordTree tree = ModelRecords(m);
        for (GodRecordTree& part : tree.nested) part.kind = kLeftToOthers;
        Bytes bytes;
        GodWriteRecord(tree, bytes);
        seeds.push_back({m.key.substr(5) + ".god", bytes});
        if (m.key == "Seed+Crate") {
            tree.kind = 9 | 0x100;
            Bytes reduced;
            GodWriteRecord(tree, reduced);
            seeds.push_back({"Reduced.god", reduced});
        }
    }
    return seeds;
}

std::vector<SampleFile> TxdSeeds() {
    const std::vector<rwwriter::TextureDesc> three = {rwwriter::SolidTexture("first", 2, 2, 255, 0, 0),
                                                      rwwriter::SolidTexture("second", 2, 2, 0, 255, 0),
                                                      rwwriter::SolidTexture("third", 2, 2, 0, 0, 255)};
    return {
        {"three.txd", WriteTxdFile(three)},
        {"after-padding.txd", WriteTxdFile({three[0]}, {40})},
        {"empty.txd", WriteTxdFile({})},
    };
}

}  // namespace

std::vector<ModelDesc> DemoClumpBankModels() {
    ModelDesc crate = BoxModel("Demo+Bank0+Crate", 20.0f, "crate");
    crate.geometryFileKey = 0xC0A7E;
    ModelDesc small = BoxModel("Demo+Bank0+SmallCrate", 10.0f, "crate_small");
    ModelDesc barrel = BoxModel("Demo+Bank0+Barrel", 15.0f, "barrel");
    barrel.uvAnims.push_back(rwwriter::UvAnimDesc{"barrel_flow", 2.0f, {{0, 1, 1, 0, 0, 0}, {2, 1, 1, 0, 1, 0}}});
    barrel.attachPoints =
        std::vector<animwriter::AttachPointDesc>{{0x544F5030u, 0, animwriter::Translation(0, 15, 0)}};
    return {crate, small, barrel};
}

std::vector<SampleFile> DemoFiles() {
    return {{"LEVELS/MP_1/" + ClumpBankFileName(0), WriteBankFile(DemoClumpBankModels())},
            {WeaponBankFileName(kViewRifleBank), WriteBankFile({ViewRifleModel()})}};
}

std::vector<std::string> SeedHarnesses() { return {"clump_bank", "weapon_bank", "model_records", "txd_file"}; }

std::vector<SampleFile> SeedsOf(const std::string& harness) {
    if (harness == "clump_bank") return BankSeeds();
    if (harness == "weapon_bank") return WeaponBankSeeds();
    if (harness == "model_records") return ModelRecordSeeds();
    if (harness == "txd_file") return TxdSeeds();
    return {};
}

}  // namespace bankwriter

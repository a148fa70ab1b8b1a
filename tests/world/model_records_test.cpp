// Models and DFF clumps from level data: the order their records are asked
// for, with and without a texture dictionary, the sharing of clumps by file
// key and length, the model's values, spheres and UV-animation dictionary,
// and the bank form of a model with its sub-records.

#include "bankwriter/model_writer.h"
#include "framework/anim_textures.h"
#include "framework/tex_dict_list.h"
#include "god/god_file_info.h"
#include "god/god_model_lite.h"
#include "god/god_model_ref.h"
#include "god/god_value.h"
#include "godwriter/god_records.h"
#include "model_fixture.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rt_dict.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"
#include "world/banks/bank_window.h"
#include "world/banks/god_dff_clump.h"
#include "world/banks/god_model_record.h"
#include "world/banks/god_tex_dictionary.h"
#include "world/banks/god_weapon_def.h"
#include "world/banks/model_ext_plugin.h"

#include <gtest/gtest.h>

namespace {

using namespace bankwriter;

using ModelRecordsTest = ModelTest;

// The texture the first material of the clump's first atomic was given.
const char* FirstTextureNameModelRecords(RpClump* clump) {
    // Gives null when any link is absent: the clump, its first atomic, the geometry, a material or
    // the texture. Tests therefore compare against null to show that a material got no texture.
    if (!clump || !clump->atomicFirst) return nullptr;
    const RpGeometry* g = RpAtomicGetGeometry(clump->atomicFirst);
    RwTexture* t = g && RpGeometryGetNumMaterials(g) > 0 ? RpMaterialGetTexture(RpGeometryGetMaterial(g, 0)) : nullptr;
    return t ? RwTextureGetName(t) : nullptr;
}

// An id of none from the database means no request is still waiting for its record.
bool NothingPending() {
    GodID pending;
    GodAssetFirstPending(&pending);
    return pending.IsNone();
}

std::vector<std::uint8_t> Records(const std::vector<GodRecordTree>& trees) { return GodWriteRecords(trees); }

TEST_F(ModelRecordsTest, TheDictionaryIsInAndCurrentBeforeTheClumpThatUsesIt) {
    ModelDesc crate = BoxModel("Props+Crate", 10.0f, "crate");
    crate.value3 = 33;
    crate.value5 = 55;
    // A collision clump of its own, with a box of another size, lets the test tell the two clumps
    // apart.
    crate.collision = rwwriter::ClumpDesc{};
    crate.collision->geometries.push_back(rwwriter::BoxGeometry(12.0f));
    crate.collision->atomics.push_back(rwwriter::AtomicDesc{0, 0, 5});
    GodClump* model = LoadModel(crate);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(NothingPending());
    RpClump* clump = model->GetClump();
    ASSERT_NE(clump, nullptr);
    EXPECT_STREQ(FirstTextureNameModelRecords(clump), "crate") << "read with the model's dictionary current";
    EXPECT_NE(RwTexDictionaryFindNamedTexture(LevelWideTexDictionary(), "crate"), nullptr)
        << "a level model's dictionary joins the level's";
    EXPECT_NE(model->GetCollisionClump(), nullptr);
    EXPECT_NE(model->GetCollisionClump(), clump);
    ASSERT_NE(model->GetCollision(), nullptr);
    // The sphere reaches the corners of the collision box: 12 times the square root of 3, about
    // 20.78. A radius taken from the visible box of 10 would be about 17.32.
    EXPECT_NEAR(model->GetCollision()->radius, 12.0f * 1.7320508f, 1e-3f);
    EXPECT_EQ(model->value3, 33u);
    EXPECT_EQ(model->value5, 55u) << "through the deferred reference";
    // Slots 0 to 3 name the geometry, collision, textures and model record in that order; past
    // them the answer is an empty id.
    EXPECT_EQ(model->GetSubAssetId(0), PartId(crate, kGeometryPart));
    EXPECT_EQ(model->GetSubAssetId(1), PartId(crate, kCollisionPart));
    EXPECT_EQ(model->GetSubAssetId(2), PartId(crate, kTexturesPart));
    EXPECT_EQ(model->GetSubAssetId(3), PartId(crate, kModelRecordPart));
    EXPECT_EQ(model->GetSubAssetId(4), GodID{});
    // The entry's id is the model's own, so it leads to the visible clump, not the collision one.
    EXPECT_EQ(GetClumpOfRef(GodRefEntry{1u << 27, ModelId(crate)}), clump);

    // The model's release takes its model record with it; the parts stay.
    GodAssetRelease(ModelId(crate));
    EXPECT_FALSE(Loaded(PartId(crate, kModelRecordPart)));
    EXPECT_TRUE(Loaded(PartId(crate, kGeometryPart)));
}

TEST_F(ModelRecordsTest, AModelWithoutDictionaryLoadsItsGeometryStraightFromItsModelRecord) {
    ModelDesc bare = BoxModel("Props+Bare", 5.0f, "nowhere");
    // With the textures gone, nothing supplies \"nowhere\", and the material is expected to end up
    // without a texture.
    bare.textures.reset();
    GodAssetRequest(ModelId(bare), GodClump::kType, nullptr, nullptr, nullptr);
    GodRecordTree tree = ModelRecords(bare);
    // The model record arrives: the geometry is asked for at once.
    std::vector<std::uint8_t> first;
    // The tree is rebuilt from its id and body alone, which leaves out the nested parts. That way
    // the test can deliver the model record, nested first, and hold the others back.
    GodWriteRecord(GodRecordTree(tree.id, tree.body), first);
    GodWriteRecord(tree.nested[0], first);
    Deliver(first);
    // Looked up between the two deliveries, since the request would no longer be pending once the
    // geometry itself has arrived.
    GodAsset* geometry = GodAssetFindPending(PartId(bare, kGeometryPart));
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->GetType(), GodDffClump::kType);
    std::vector<std::uint8_t> rest;
    // Starts at 1 because the first nested record has already been delivered.
    for (std::size_t i = 1; i < tree.nested.size(); ++i) GodWriteRecord(tree.nested[i], rest);
    Deliver(rest);
    GodClump* model = GodAsClump(GodAssetFind(ModelId(bare)));
    ASSERT_NE(model, nullptr);
    EXPECT_NE(model->GetClump(), nullptr);
    EXPECT_EQ(model->GetCollisionClump(), model->GetClump()) << "one DFF for both";
    EXPECT_EQ(FirstTextureNameModelRecords(model->GetClump()), nullptr);
}

TEST_F(ModelRecordsTest, DffsOfOneFileKeyAndLengthShareAClumpUntilItIsDestroyed) {
    ModelDesc a = BoxModel("Props+A", 4.0f, "a");
    ModelDesc b = BoxModel("Props+B", 4.0f, "a");
    // Both models have the same box size and texture name, so their DFFs are equally long as well
    // as equally keyed. Sharing needs both.
    a.geometryFileKey = b.geometryFileKey = 0x51A7;
    GodClump* ma = LoadModel(a);
    GodClump* mb = LoadModel(b);
    ASSERT_TRUE(ma && mb);
    ASSERT_NE(ma->GetClump(), nullptr);
    EXPECT_EQ(ma->GetClump(), mb->GetClump()) << "same key, same length";
    // Two models are loaded, but the table holds a single entry for the clump they share.
    EXPECT_EQ(GodAssetFileInfoCount(), 1);
    // A third of another length keeps its own.
    ModelDesc c = BoxModel("Props+C", 6.0f, "a");
    // Going from size 4 to 6 changes values in the file but not its length. The extra child frame
    // is what makes it longer, so the same key no longer matches.
    c.geometry.frames.push_back(rwwriter::FrameDesc{});
    c.geometry.frames.back().parent = 0;
    c.geometryFileKey = 0x51A7;
    GodClump* mc = LoadModel(c);
    ASSERT_NE(mc, nullptr);
    EXPECT_NE(mc->GetClump(), ma->GetClump());
    EXPECT_EQ(GodAssetFileInfoCount(), 2);

    // The clump's death takes its entry out of the table and clears both references.
    RpClumpDestroy(ma->GetClump());
    EXPECT_EQ(ma->GetClump(), nullptr);
    EXPECT_EQ(mb->GetClump(), nullptr);
    EXPECT_EQ(GodAssetFileInfoCount(), 1);
}

TEST_F(ModelRecordsTest, AWeaponWantedForItsCollisionLoadsOnlyItsCollisionDffs) {
    ModelDesc gun = BoxModel("Weapons+Rifle", 3.0f, "rifle");
    gun.collision = rwwriter::ClumpDesc{};
    gun.collision->geometries.push_back(rwwriter::BoxGeometry(1.0f));
    gun.collision->atomics.push_back(rwwriter::AtomicDesc{0, 0, 5});
    const GodID defId = GodKey("Weapons+Rifle+Def");
    GodAsset* def = GodAssetRequest(defId, GodWeaponDef::kType, nullptr, nullptr, nullptr);
    ASSERT_NE(def, nullptr);
    // Set before anything is delivered. With this state the definition is expected to bring in the
    // collision part alone.
    def->state = 1;
    // The definition, then the reduced model, then every part there is.
    GodRecordTree model = ModelRecords(gun);
    // The model goes in without its nested parts, which follow as separate records. Geometry and
    // textures are thus in the stream too, and their absence later shows that they were not asked
    // for, not that they were never offered.
    std::vector<GodRecordTree> trees = {
        GodRecordTree(defId, GodBodies::Refs({{1, ModelId(gun)}, {4, GodKey("Weapons+Rifle+Bank")}})),
        GodRecords::Value(GodKey("Weapons+Rifle+Bank"), 4), GodRecordTree(model.id, model.body)};
    for (const GodRecordTree& part : model.nested) trees.push_back(part);
    Deliver(Records(trees));
    // The number comes from the value record that the definition refers to, so this also shows
    // that the reference was followed.
    EXPECT_EQ(static_cast<GodWeaponDef*>(GodAssetFind(defId))->weaponBank, 4u);
    EXPECT_TRUE(Loaded(PartId(gun, kCollisionPart)));
    EXPECT_FALSE(Loaded(PartId(gun, kGeometryPart)));
    EXPECT_FALSE(Loaded(PartId(gun, kTexturesPart)));
    EXPECT_FALSE(Loaded(ModelId(gun))) << "the reduced model goes once its DFF is asked for";
    EXPECT_TRUE(NothingPending());
}

TEST_F(ModelRecordsTest, ModelRecordsCarryTheirUvAnimationsAndModelsTheirAttachPoints) {
    ModelDesc barrel = BoxModel("Props+Barrel", 8.0f, "barrel");
    // The animation's name is the key by which it is looked up in the model's dictionary below.
    barrel.uvAnims.push_back(rwwriter::UvAnimDesc{"flow", 1.0f, {{0, 1, 1, 0, 0, 0}, {1, 1, 1, 0, 0.5f, 0}}});
    barrel.attachPoints = std::vector<animwriter::AttachPointDesc>{{0x544F5030u, 0, animwriter::Translation(0, 8, 0)}};
    GodClump* model = LoadModel(barrel);
    ASSERT_NE(model, nullptr);
    RtDict* uv = model->GetUVAnimDictionary();
    ASSERT_NE(uv, nullptr);
    EXPECT_NE(RtDictFindNamedEntry(uv, "flow"), nullptr);
    // Attach points are kept in the clump's extension data, unlike the UV animations, which are
    // reached through the model.
    ModelExtData* ext = ClumpModelExtData(model->GetClump());
    ASSERT_TRUE(ext && ext->attachPoints);
    EXPECT_EQ(ext->attachPoints->count, 1u);
}

TEST_F(ModelRecordsTest, ReferencesReachTheModelThroughAModelReference) {
    ModelDesc crate = BoxModel("Props+Crate", 10.0f, "crate");
    const GodID refId = GodKey("Props+CrateRef");
    GodAssetRequest(refId, GodModelRef::kType, nullptr, nullptr, nullptr);
    // The model's records are nested in the reference, so requesting just the reference is enough
    // to load both.
    GodRecordTree ref(refId, GodBodies::Refs({{1, ModelId(crate)}}));
    ref.Nest(ModelRecords(crate));
    Deliver(Records({ref}));
    const GodRefEntry entry{1u << 27, refId};
    // This lookup goes one step further than GetClumpOfRef: from the entry to the reference, from
    // there to the model, and then to its clump.
    ASSERT_NE(GetClumpOfRefRef(entry), nullptr);
    EXPECT_EQ(GetClumpOfRefRef(entry), GodAsClump(GodAssetFind(ModelId(crate)))->GetClump());
    EXPECT_EQ(GetClumpOfRef(entry), nullptr) << "the reference is not a model itself";
}

TEST_F(ModelRecordsTest, AReleasedDffTakesItsMaterialsOffTheAnimatedTextureList) {
    // The level's animated textures: "crate" steps between two textures.
    std::vector<std::uint8_t> defs;
    for (std::uint32_t w : {0u, 1u}) GodPut32(defs, w);
    defs.push_back(5);
    defs.insert(defs.end(), {'c', 'r', 'a', 't', 'e'});
    for (std::uint32_t w : {4u, 2u, 0u, 1u, 2u}) GodPut32(defs, w);
    for (const char* t : {"crate", "crate"}) {
        defs.push_back(5);
        defs.insert(defs.end(), t, t + 5);
    }
    RwStream* s = OpenMemory(defs);
    ASSERT_TRUE(ReadAnimTextureDefs(s));
    RwStreamClose(s, nullptr);
    ASSERT_EQ(AnimTextureDefCount(), 1);
    GodClump* model = LoadModel(BoxModel("Props+Crate", 10.0f, "crate"));
    ASSERT_NE(model, nullptr);
    // Loading the model puts its one material on the definition's list, because its texture has
    // the animated name.
    EXPECT_EQ(AnimTextureDefAt(0)->uses.size(), 1u);
    // Releases the DFF through the model's geometry entry and leaves the model itself alone. The
    // material dies with the clump, so an entry left on the list would refer to something
    // destroyed.
    GodAssetRelease(model->geometryEntry.id);
    EXPECT_TRUE(AnimTextureDefAt(0)->uses.empty());
}

}  // namespace

// Clump banks and weapon banks: whole banks in and out of their windows,
// the order a bank's records go, the windows' allocator, the record table
// and the file's bounds, the weapon slots' locks and requests, the loader
// thread's bank jobs, game data kind 28, and the level memory block.

#include "bankwriter/bank_file_writer.h"
#include "core/heap_layer.h"
#include "core/settings_record.h"
#include "disctool/demo_level.h"
#include "framework/framework_hooks.h"
#include "framework/game_data_command.h"
#include "framework/level_load.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "framework/system_commands.h"
#include "model_fixture.h"
#include "stream_length_probe.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"
#include "support/framework_fixture.h"
#include "god/god_asset_factory.h"
#include "world/banks/bank_memory.h"
#include "world/banks/bank_record_table.h"
#include "world/banks/bank_window.h"
#include "world/banks/clump_banks.h"
#include "world/banks/god_model_record.h"
#include "world/banks/god_tex_dictionary.h"
#include "world/banks/weapon_banks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace {

using namespace bankwriter;
using Bytes = std::vector<std::uint8_t>;

// Names the loader has posted, oldest first. The hook that fills it captures nothing, so the list
// has to be global; SetUp empties it, which lets each test count its own messages.
std::vector<std::string> g_postedBanks;

// Fixture for the bank tests. It starts from level 0 with message posting redirected into the list
// above. The loader runs only in tests that call StartLoader, and TearDown stops it only for
// those.
class BanksTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        SetCurrentLevel(0);
        g_postedBanks.clear();
        GetLoaderServices().postMessage = [](const char* name) { g_postedBanks.emplace_back(name); };
    }
    void TearDown() override {
        // Undoes StartLoader: the loader is stopped before the semaphores are deleted, and inline
        // mode is switched off because the setting would otherwise carry over into the next test.
        if (m_loader) {
            LoaderThreadStop();
            DeleteStartUpSemaphores();
            LoaderSetInlineMode(false);
        }
        // A map name left behind would let a later test's clump bank requests load, while the
        // loader test below counts on starting without one.
        SetLevelMapName(nullptr);
        GetLoaderServices().postMessage = nullptr;
        ModelTest::TearDown();
    }
    // The loader in inline mode (each poll serves what waits), or on its
    // own thread, which runs in slices.
    void StartLoader(bool inlineMode = true) {
        // One block taken and given back, so the heap has been used on this thread before the
        // loader starts.
        MemFree(MemAlloc(1));
        // The mode has to be chosen and the semaphores made before the loader starts.
        LoaderSetInlineMode(inlineMode);
        CreateStartUpSemaphores();
        LoaderThreadStart();
        m_loader = true;
    }
    // Polls until no ring entry is valid and returns the passes used; 400 means it gave up without
    // seeing the ring empty. Update has to run in the same loop: a clump bank that replaces
    // another waits for the main thread to unload the old one, so polling alone would not let it
    // finish.
    static int PollUntilDone() {
        int passes = 0;
        for (; passes < 400; ++passes) {
            bool waiting = false;
            for (int i = 0; i < kLoadRingSize; ++i) waiting |= LoaderRingEntry(i).valid != 0;
            if (!waiting) break;
            LoaderPoll(false);
            ClumpBanks::Update();
        }
        return passes;
    }
    static void NameTheMap() {
        // Five bytes: the four characters of the name and its terminating zero, which memcpy takes
        // from the literal as well.
        auto* name = static_cast<char*>(RwMalloc(5, rwMEMHINTDUR_EVENT));
        std::memcpy(name, "MP_1", 5);
        SetLevelMapName(name);
    }
    // Weapon bank requests are queued under eClumpBank too, so the same check serves both kinds;
    // the file name and the target tell them apart.
    static bool Queued(const char* name, std::uintptr_t target) { return IsLoadRequestQueued(eClumpBank, name, target); }

private:
    bool m_loader = false;
};

// The texture is named after what follows the last '+': "Bank7+Crate" gives "tex_Crate". For a key
// without '+', rfind returns npos, npos + 1 wraps to 0, and the whole key is used.
ModelDesc Box(const std::string& key, float half = 10.0f) { return BoxModel(key, half, "tex_" + key.substr(key.rfind('+') + 1)); }

// A model whose parts are another's.
ModelDesc SharingPartsOf(const std::string& key, const ModelDesc& other) {
    // The model keeps its own id, but its four part keys name the other's parts, so a reader that
    // finds those loaded has only the model record to add. The last two places both name the
    // geometry; callers whose other model has a collision part replace the collision key
    // themselves.
    ModelDesc m = Box(key);
    for (int p = 0; p < 4; ++p) m.partKeys[p] = other.key + std::array<const char*, 4>{"+Record", "+Textures", "+Geometry", "+Geometry"}[p];
    return m;
}

// Follows the first atomic to its geometry's first material. Null can mean no model, no clump, no
// atomic or no texture, so a test that expects null for a missing texture has to check the clump
// first.
const char* FirstTextureName(GodClump* model) {
    RpClump* clump = model ? model->GetClump() : nullptr;
    if (!clump || !clump->atomicFirst) return nullptr;
    const RpGeometry* g = RpAtomicGetGeometry(clump->atomicFirst);
    RwTexture* t = RpMaterialGetTexture(RpGeometryGetMaterial(g, 0));
    return t ? RwTextureGetName(t) : nullptr;
}

// Entries the table holds now, found by subtraction, so it also shows entries left behind after an
// unload.
int UsedEntries(const BankRecordTable& table) { return table.Capacity() - table.FreeCount(); }

// Follows one bank through loading, a repeated load, replacement by another bank and unloading.
// The table count and the window's used size show at each stage whether the bank came or went as a
// whole.
TEST_F(BanksTest, AClumpBankLoadsAndUnloadsAsAWholeInTypeOrder) {
    GiveBankMemory(64, 0);
    const ModelDesc crate = Box("Bank7+Crate"), barrel = Box("Bank7+Barrel"), other = Box("Bank8+Other");
    Disc().Write("LEVELS/L_NULL/" + ClumpBankFileName(7), WriteBankFile({crate, barrel}));
    Disc().Write("LEVELS/L_NULL/" + ClumpBankFileName(8), WriteBankFile({other}));
    char path[64];
    ASSERT_TRUE(ClumpBankPath(path, sizeof path, 7));
    EXPECT_STREQ(path, "LEVELS\\L_NULL\\CLUMPS\\CBANK_07.BIN");

    ASSERT_EQ(ClumpBanks::Load(7), 1);
    EXPECT_TRUE(ClumpBanks::IsLoaded(7));
    EXPECT_TRUE(ClumpBanks::AnyLoaded());
    GodClump* model = GodAsClump(GodAssetFind(ModelId(crate)));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->state, 2);
    ASSERT_NE(model->GetClump(), nullptr);
    EXPECT_TRUE(ClumpBanks::Window().Contains(model->GetClump())) << "inside the bank's window";
    EXPECT_STREQ(FirstTextureName(model), "tex_Crate");
    GodTexDictionary* dict = GodAsTexDictionary(GodAssetFind(PartId(crate, kTexturesPart)));
    ASSERT_TRUE(dict && dict->dictionary);
    EXPECT_TRUE(ClumpBanks::Window().Contains(dict->dictionary));
    EXPECT_EQ(RwTexDictionaryGetCurrent(), nullptr) << "no dictionary is current after a bank model";
    // Each model, its dictionary and its one DFF; the model record goes with the model.
    EXPECT_EQ(UsedEntries(ClumpBanks::Table()), 6);
    const std::uint32_t used = ClumpBanks::Window().used;
    EXPECT_GT(used, 0u);

    // Loaded again: nothing is read.
    EXPECT_EQ(ClumpBanks::Load(7), 1);
    // The used size only moves forward while a bank is in the window, so reading the file a second
    // time would show here as a larger value.
    EXPECT_EQ(ClumpBanks::Window().used, used);

    // Entities using the records go with them, DFFs first, models last.
    std::vector<std::string> order;
    struct Watch {
        GodID id;
        std::string name;
    } watches[] = {{ModelId(crate), "model"}, {PartId(crate, kTexturesPart), "dictionary"},
                   {PartId(crate, kGeometryPart), "dff"}};
    // One entity is made for each record, the model's first and the DFF's last, so the expected
    // order below is not the order of creation.
    for (const Watch& w : watches) {
        TestEntity* e = TestEntity::Create();
        ASSERT_NE(e, nullptr);
        e->m_asset = w.id;
        const GodID modelId = ModelId(crate);
        const GodID dffId = PartId(crate, kGeometryPart);
        // The callback notes which records are still loaded when the entity dies. The ids and the
        // name are captured by value because they are gone after this pass of the loop; order
        // outlives the load that destroys the entities.
        e->m_onDestroy = [&order, name = w.name, modelId, dffId] {
            order.push_back(name + (Loaded(modelId) ? "+model" : "") + (Loaded(dffId) ? "+dff" : ""));
        };
    }
    // Loading another bank unloads this one first.
    ASSERT_EQ(ClumpBanks::Load(8), 1);
    // Reads as entity, then what was still loaded. The DFF's entity dies with model and DFF both
    // present, the dictionary's after the DFF has gone, and the model's while the model is still
    // there. So entities go before the record they use, and the model's record outlasts its parts.
    EXPECT_EQ(order, (std::vector<std::string>{"dff+model+dff", "dictionary+model", "model+model"}));
    EXPECT_FALSE(Loaded(ModelId(crate)));
    EXPECT_FALSE(Loaded(PartId(barrel, kModelRecordPart)));
    EXPECT_TRUE(ClumpBanks::IsLoaded(8));
    EXPECT_TRUE(Loaded(ModelId(other)));
    // Three entries for Other's model, dictionary and DFF; the six of bank 7 have been given back.
    EXPECT_EQ(UsedEntries(ClumpBanks::Table()), 3);

    ClumpBanks::Unload();
    EXPECT_FALSE(ClumpBanks::AnyLoaded());
    EXPECT_FALSE(Loaded(ModelId(other)));
    EXPECT_EQ(UsedEntries(ClumpBanks::Table()), 0);
    EXPECT_EQ(ClumpBanks::Window().used, 0u);
    // A negative bank number comes back as -1, which callers can tell from the 0 of a failed load.
    EXPECT_EQ(ClumpBanks::Load(-1), -1);
    EXPECT_EQ(ClumpBanks::Load(9), 0) << "no such file";
}

// Walks the window's allocator through its rules: blocks are handed out front to back at multiples
// of 32, single frees do nothing, and a request past the end fails for good. The numbers below
// assume the 256-byte buffer.
TEST_F(BanksTest, TheWindowServesAllocationsUntilItsSizeAndIgnoresFreesInside) {
    // (A window inside the level block gets no reallocation at all: the
    // engine refuses to move memory of the block it ignores frees of.)
    alignas(32) static std::uint8_t memory[256];
    BankWindow window{memory, 0, sizeof memory};
    // Taken before the window is installed, so this block belongs to the ordinary heap and can
    // show that outside memory is still handled there.
    void* heap = RwMalloc(16, rwMEMHINTDUR_EVENT);
    const RwMemoryFunctions previous = BankWindowInstall(&window);
    EXPECT_EQ(BankWindowActive(), &window);
    // Takes bytes 0 to 39. The next block starts at 64, the first multiple of 32 at or after 40,
    // and its ten bytes bring the used size to 74.
    auto* a = static_cast<std::uint8_t*>(RwMalloc(40, rwMEMHINTDUR_EVENT));
    auto* b = static_cast<std::uint8_t*>(RwCalloc(2, 5, rwMEMHINTDUR_EVENT));
    EXPECT_EQ(a, memory);
    EXPECT_EQ(b, memory + 64) << "each allocation at the used size rounded up to 32";
    EXPECT_EQ(b[9], 0);
    std::memcpy(b, "0123456789", 10);
    // Growing does not happen in place, even for the last block: 74 rounds up to 96, and the new
    // 20 bytes end at 116.
    auto* c = static_cast<std::uint8_t*>(RwRealloc(b, 20, rwMEMHINTDUR_EVENT));
    ASSERT_EQ(c, memory + 96);
    EXPECT_EQ(std::memcmp(c, "0123456789", 10), 0) << "reallocation copies the old block";
    RwFree(a);  // ignored: the window is emptied as a whole
    heap = RwRealloc(heap, 32, rwMEMHINTDUR_EVENT);
    EXPECT_FALSE(window.Contains(heap)) << "memory from outside keeps its own allocator";
    // The block would start at 128 and end at 328, past the 256 bytes of the window.
    EXPECT_EQ(RwMalloc(200, rwMEMHINTDUR_EVENT), nullptr) << "past the size";
    EXPECT_GT(window.used, window.size) << "the used size moves on all the same";
    EXPECT_EQ(RwMalloc(1, rwMEMHINTDUR_EVENT), nullptr) << "so everything after fails too";
    // The window is still installed here, so this free has to be recognised as outside memory and
    // passed on to the heap.
    RwFree(heap);
    // Puts back the functions saved at the install; until then every engine allocation would still
    // go to the window.
    BankWindowRestore(previous);
    EXPECT_EQ(BankWindowActive(), nullptr);
    void* after = RwMalloc(8, rwMEMHINTDUR_EVENT);
    EXPECT_FALSE(window.Contains(after));
    RwFree(after);
}

// The window is far smaller than the model's data, so building the clump runs out of memory. The
// model record is made all the same, has to report no clump, and still goes with its bank.
TEST_F(BanksTest, ABankTooLargeForItsWindowLeavesItsModelsWithoutClumps) {
    ClumpBanks::SetWindowSize(64);
    GiveBankMemory(0, 0);
    // Set once more so that 64 holds whatever size the call above has left behind.
    ClumpBanks::SetWindowSize(64);
    SetBankMemory(nullptr);
    alignas(32) static std::uint8_t memory[64 * 4];
    // The buffer is static and never came from the engine's heap, so the engine must ignore frees
    // of addresses in it.
    RwEngineSetIgnoredFreeRange(memory, sizeof memory);
    ClumpBanks::SetMemory(memory);
    LogCapture log;
    const ModelDesc crate = Box("Small+Crate");
    ReadClumpBank(WriteBankFile({crate}), 1);
    GodClump* model = GodAsClump(GodAssetFind(ModelId(crate)));
    ASSERT_NE(model, nullptr) << "the model record itself is not in the window";
    EXPECT_EQ(model->GetClump(), nullptr);
    EXPECT_TRUE(log.Contains("could not be read")) << log.Text();
    ClumpBanks::Unload();
    EXPECT_FALSE(Loaded(ModelId(crate)));
}

// Fills a slot's table until one model does not fit. A takes four entries (model, dictionary, DFF,
// collision) and B one, as its parts are A's. That leaves three, too few for C's four, while D
// needs only one and still fits, making six.
TEST_F(BanksTest, AModelTheTableCannotTakeIsPassedOverByItsLength) {
    GiveBankMemory(0, 192);
    LogCapture log;
    ModelDesc a = Box("Slot+A");
    a.collision = rwwriter::ClumpDesc{};
    a.collision->geometries.push_back(rwwriter::BoxGeometry(2.0f));
    a.collision->atomics.push_back(rwwriter::AtomicDesc{0, 0, 5});
    ModelDesc b = SharingPartsOf("Slot+B", a);
    // SharingPartsOf put A's geometry key in this place; with A's collision key instead, B has no
    // part of its own to add.
    b.partKeys[kCollisionPart] = a.key + "+Collision";
    ModelDesc c = Box("Slot+C");  // four entries more: only three are left
    c.collision = a.collision;
    ModelDesc d = SharingPartsOf("Slot+D", a);
    d.partKeys[kCollisionPart] = a.key + "+Collision";
    ReadWeaponBank(WriteBankFile({a, b, c, d}), 0, 4);
    EXPECT_TRUE(Loaded(ModelId(a)));
    EXPECT_TRUE(Loaded(ModelId(b)));
    EXPECT_FALSE(Loaded(ModelId(c)));
    EXPECT_FALSE(Loaded(PartId(c, kGeometryPart))) << "nothing of it is made";
    // C is skipped by its stored length; a wrong skip would start D in the middle of C's data.
    EXPECT_TRUE(Loaded(ModelId(d))) << "the next model is read in step";
    // D adds only its model record, so it ends up with the very clump that A's parts made.
    EXPECT_EQ(GodAsClump(GodAssetFind(ModelId(d)))->GetClump(), GodAsClump(GodAssetFind(ModelId(a)))->GetClump());
    EXPECT_EQ(WeaponBanks::FindFreeEntry(0), 6) << "A's four, B's and D's one each";
    EXPECT_TRUE(log.Contains("no room in its table for the model")) << log.Text();
}

// The header claims 100000 models while the file holds one. The reader lowers the count to the
// entries the file has room for, and so takes the model's own data for entries.
TEST_F(BanksTest, TheModelCountIsBoundedByTheFile) {
    GiveBankMemory(64, 0);
    LogCapture log;
    const ModelDesc crate = Box("Counted+Crate");
    ReadClumpBank(WriteBankFile(BankFileDesc{{crate}, 100000u, {}}), 2);
    EXPECT_TRUE(log.Contains("the header counts 100000 models")) << log.Text();
    // The bank counts as loaded although no model came of it, so a later unload or replacement
    // treats it like any other.
    EXPECT_TRUE(ClumpBanks::IsLoaded(2));
    // The bogus entries after the real one name models that are not there.
    EXPECT_FALSE(Loaded(ModelId(crate))) << "the model's data is read as entries";
}

// The model count of 100000 asks for 1.6 MB of entries: a file stream
// bounds it by the file's length, and a stream whose length cannot be
// learned is not read at all, before any memory is taken for it.
TEST_F(BanksTest, ACountPastTheFileIsBoundedByItsLengthBeforeMemoryIsTaken) {
    GiveBankMemory(64, 0);
    const ModelDesc crate = Box("Streamed+Crate");
    const Bytes bank = WriteBankFile(BankFileDesc{{crate}, 100000u, {}});
    Disc().Write("LEVELS/L_NULL/" + ClumpBankFileName(2), bank);
    char path[256];
    ASSERT_TRUE(ClumpBankPath(path, sizeof path, 2));
    // The first pass can bound the count by the file's length; the second takes away the means to
    // learn that length and expects the read to be refused.
    for (bool tells : {true, false}) {
        SCOPED_TRACE(tells ? "a file whose length is known" : "a file table without tell");
        // Declared outside the condition so that the change lasts for the whole pass, from the
        // opening of the stream to the unload.
        std::optional<NoFileTell> noTell;
        if (!tells) noTell.emplace();
        RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path);
        ASSERT_NE(stream, nullptr);
        LogCapture log;
        std::size_t largest = 0;
        {
            // The probe lives only around Read, so opening the stream and the log checks are not
            // measured. At 16 bytes an entry, trusting the count would show as 1.6 MB, far more
            // than the bank's size.
            LargestAllocation probe;
            ClumpBanks::Read(stream, 2);
            largest = probe.Bytes();
        }
        RwStreamClose(stream, nullptr);
        EXPECT_LT(largest, bank.size()) << "no allocation beyond what the file holds";
        if (tells)
            EXPECT_TRUE(log.Contains("the header counts 100000 models; the file holds entries for")) << log.Text();
        else
            EXPECT_TRUE(log.Contains("clump bank 2: the stream's length cannot be learned")) << log.Text();
        // Leaves no bank loaded before the second pass reads the same number again.
        ClumpBanks::Unload();
    }
}

// A weapon bank loads both models first, so the clump bank finds every record present. It has to
// add no entries and use no window memory, yet still step over all its data.
TEST_F(BanksTest, ABankOfLoadedModelsMakesNothingAndEndsAtItsEnd) {
    GiveBankMemory(64, 192);
    const ModelDesc a = Box("Shared+A"), b = Box("Shared+B");
    ReadWeaponBank(WriteBankFile({a, b}), 1, 3);
    ASSERT_TRUE(Loaded(ModelId(a)) && Loaded(ModelId(b)));
    const Bytes bank = WriteBankFile({a, b});
    RwStream* stream = OpenMemory(bank);
    ClumpBanks::Read(stream, 5);
    // Skipped models are passed over to the last byte, so whoever reads on from the same stream
    // finds what follows the bank.
    EXPECT_EQ(stream->position, bank.size());
    RwStreamClose(stream, nullptr);
    EXPECT_EQ(UsedEntries(ClumpBanks::Table()), 0);
    EXPECT_EQ(ClumpBanks::Window().used, 0u);
    // Unloading the clump bank leaves the weapon bank's models alone.
    ClumpBanks::Unload();
    EXPECT_TRUE(Loaded(ModelId(a)));
}

// When a model's dictionary is already loaded, its copy in the bank is not read, and the reader
// has to find the loaded one by the model's dictionary entry. The geometry asks for tex_A, which B
// itself does not bring, so the name can only come from A's dictionary.
TEST_F(BanksTest, ASkippedDictionaryComesFromTheModelsDictionaryEntry) {
    GiveBankMemory(64, 192);
    const ModelDesc a = Box("Dict+A");
    ReadWeaponBank(WriteBankFile({a}), 0, 1);
    // B's dictionary is A's, loaded already; its first entry names its geometry.
    ModelDesc b = Box("Dict+B");
    b.partKeys[kTexturesPart] = a.key + "+Textures";
    b.geometry.geometries[0].materials[0].texture = "tex_A";
    ReadClumpBank(WriteBankFile({b}), 1);
    EXPECT_STREQ(FirstTextureName(GodAsClump(GodAssetFind(ModelId(b)))), "tex_A");
    // A dictionary entry that names something else gives no dictionary.
    ClumpBanks::Unload();
    ModelDesc c = Box("Dict+C");
    c.partKeys[kTexturesPart] = a.key;  // a model, not a dictionary
    c.geometry.geometries[0].materials[0].texture = "tex_A";
    ReadClumpBank(WriteBankFile({c}), 2);
    GodClump* model = GodAsClump(GodAssetFind(ModelId(c)));
    ASSERT_NE(model, nullptr);
    // Checked on its own because FirstTextureName also gives null for a missing clump; here null
    // must mean that the texture was not found.
    ASSERT_NE(model->GetClump(), nullptr);
    // A's dictionary with tex_A is still loaded, so null also shows that the reader does not look
    // for the name elsewhere.
    EXPECT_EQ(FirstTextureName(model), nullptr);
}

// A model whose model record plays a UV animation out of the window.
ModelDesc Animated(const std::string& key) {
    ModelDesc m = Box(key);
    m.uvAnims.push_back(rwwriter::UvAnimDesc{"flow", 1.0f, {{0, 1, 1, 0, 0, 0}, {1, 1, 1, 0, 0.5f, 0}}});
    return m;
}

// The record's animation lies in the bank's window, so a record that outlived its bank would point
// at bytes the next bank overwrites. The bank therefore has to release the record it made, even
// when the model's entry names no record or a different one.
TEST_F(BanksTest, AModelRecordGoesWithItsBankWhateverTheModelsEntryNames) {
    GiveBankMemory(64, 192);
    LogCapture log;
    const struct {
        const char* name;
        std::optional<GodID> entry;  // what the model's kind-6 entry names
    } cases[] = {{"its own record", std::nullopt}, {"no record", GodID{}}, {"another record", GodKey("Elsewhere")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name is part of the key, so a record left over from one case cannot be taken
        // for another's.
        ModelDesc m = Animated(std::string("Owned+") + c.name);
        m.modelRecordEntry = c.entry;
        ModelDesc other = Animated(std::string("Next+") + c.name);
        ReadClumpBank(WriteBankFile({m}), 3);
        ASSERT_TRUE(Loaded(PartId(m, kModelRecordPart)));
        ClumpBanks::Unload();
        EXPECT_FALSE(Loaded(ModelId(m)));
        EXPECT_FALSE(Loaded(PartId(m, kModelRecordPart))) << "the record made goes with the bank";
        EXPECT_EQ(UsedEntries(ClumpBanks::Table()), 0);
        // The next bank's bytes take the window the record's dictionary lay in.
        ReadClumpBank(WriteBankFile({other}), 4);
        // Had the old record survived, its animation data would by now have been overwritten by
        // the second bank.
        ClumpBanks::Unload();
        // Weapon banks share the reader.
        ReadWeaponBank(WriteBankFile({m}), 1, 5);
        EXPECT_TRUE(Loaded(PartId(m, kModelRecordPart)));
        WeaponBanks::UnloadSlot(1);
        EXPECT_FALSE(Loaded(PartId(m, kModelRecordPart)));
        // A first free entry of 0 means that the slot's table is empty again.
        EXPECT_EQ(WeaponBanks::FindFreeEntry(1), 0);
    }
    // One loaded before the bank belongs to whoever made it.
    ModelDesc late = Animated("Owned+Late");
    const GodID before = PartId(late, kModelRecordPart);
    // Here the test makes the record before the bank is read, so the bank finds it loaded and does
    // not become its owner.
    GodAsset* record = GodAssetCreate(before, GodModelRecord::kType);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(GodAssetRegister(record));
    ReadClumpBank(WriteBankFile({late}), 6);
    ClumpBanks::Unload();
    EXPECT_FALSE(Loaded(ModelId(late)));
    EXPECT_EQ(GodAssetFind(before), record) << "the bank did not make it";
    // The bank left the record alone, so the test that made it has to release it.
    GodAssetRelease(before);
}

// The id (0,0) marks a free table entry, so a model with that id cannot be tracked and is refused
// with all its parts. Reading the same bytes into each slot in turn shows that the refusal leaves
// nothing behind to change the next read.
TEST_F(BanksTest, AModelOfIdNoneIsRefusedAndTheSameBytesReadTheSameInEverySlot) {
    GiveBankMemory(0, 192);
    LogCapture log;
    ModelDesc none = Box("None+A");
    // Only the id is cleared; the part keys still come from "None+A", which lets the test look for
    // the parts by name.
    none.id = GodID{};
    const ModelDesc b = Box("None+B");
    const Bytes bank = WriteBankFile({none, b});
    for (int slot = 0; slot < kWeaponBankSlots; ++slot) {
        SCOPED_TRACE(slot);
        ReadWeaponBank(bank, slot, 7);
        EXPECT_EQ(GodAssetFind(GodID{}), nullptr);
        EXPECT_FALSE(Loaded(PartId(none, kGeometryPart))) << "nothing of it is made";
        EXPECT_TRUE(Loaded(ModelId(b))) << "read as in the slot before";
        EXPECT_EQ(WeaponBanks::FindFreeEntry(slot), 3) << "B's model, dictionary and DFF";
        WeaponBanks::UnloadSlot(slot);
        EXPECT_FALSE(Loaded(ModelId(b)));
    }
    EXPECT_TRUE(log.Contains("has the id (0,0)")) << log.Text();
    BankRecordEntry entries[2];
    BankRecordTable table(entries, 2);
    // Stored under this id, the entry would look free again at once, so Add has to fail and leave
    // both entries free.
    EXPECT_FALSE(table.Add(GodID{}, GodClump::kType)) << "(0,0) is a free entry";
    EXPECT_EQ(table.FreeCount(), 2);
}

// Checks what a request does before the loader serves it. In inline mode nothing is read until a
// poll, and this test never polls, so the queue and the slot's lock can be looked at undisturbed.
TEST_F(BanksTest, WeaponBankRequestsLocksAndPaths) {
    StartLoader();
    char path[64];
    ASSERT_TRUE(WeaponBankPath(path, sizeof path, 25));
    EXPECT_STREQ(path, "WPNBANK\\0_25\\WBANK_25.BIN");
    ASSERT_TRUE(WeaponBankPath(path, sizeof path, 26));
    EXPECT_STREQ(path, "WPNBANK\\26_50\\WBANK_26.BIN");
    // The top bit marks a weapon bank, the slot sits above the low eight bits, and the bank fills
    // those eight: slot 2 gives 0x200 and bank 30 gives 0x1E.
    EXPECT_EQ(WeaponBankTarget(2, 30), 0x8000021Eu);

    EXPECT_EQ(WeaponBanks::RequestLoad(2, 30), 1);
    EXPECT_TRUE(Queued("wbank_30.bin", 0x8000021Eu));
    EXPECT_EQ(WeaponBanks::Slot(2)->lock, 1u);
    EXPECT_TRUE(WeaponBanks::IsRequested(30));
    EXPECT_TRUE(WeaponBanks::IsSlotRequested(2, 30));
    // A request takes the slot's lock at once, so a second one is refused before it reaches the
    // ring.
    EXPECT_EQ(WeaponBanks::RequestLoad(2, 31), 0) << "the slot is locked";
    EXPECT_FALSE(Queued("wbank_31.bin", WeaponBankTarget(2, 31)));
    // Slots run from 0 to 2, so 3 and -1 are both refused.
    EXPECT_EQ(WeaponBanks::RequestLoad(3, 1), 0);
    EXPECT_EQ(WeaponBanks::RequestLoad(-1, 1), 0);
    // Bank 256 would spill into the slot's bits: slot 0 with bank 256 would give 0x80000100, the
    // target of slot 1 with bank 0.
    EXPECT_EQ(WeaponBanks::RequestLoad(0, 256), 0) << "the target has eight bits for the bank";
    EXPECT_EQ(WeaponBanks::Load(5, 1), 0);
    EXPECT_EQ(WeaponBanks::Load(0, -1), -1);
    EXPECT_EQ(WeaponBanks::LoadIfNeeded(0, -1), -1);
    CancelLoadRequests();
}

// The lock has two parts: the request's own bit 1, and the high bits set by whoever holds the
// slot. The test follows both through a load that works, a missing file, a synchronous load and a
// restart.
TEST_F(BanksTest, AWeaponBankReadStaysLockedWhileHeldAndAMissingFileGivesTheRequestUp) {
    GiveBankMemory(0, 192);
    StartLoader();
    const ModelDesc rifle = Box("Rifle+View");
    Disc().Write(WeaponBankFileName(2), WriteBankFile({rifle}));

    ASSERT_EQ(WeaponBanks::RequestLoad(1, 2), 1);
    WeaponBanks::Slot(1)->lock |= 0x00050000u;  // a player weapon takes the slot meanwhile
    LoaderPoll(false);
    EXPECT_EQ(WeaponBanks::FindSlotOfBank(2), 1);
    EXPECT_TRUE(Loaded(ModelId(rifle)));
    EXPECT_EQ(WeaponBanks::Slot(1)->requested, -1);
    // The request is done, but because the slot is held its bit stays: 0x00050000 with 1 gives
    // 0x00050001. Without a hold the lock drops to 0, as the loader thread test below shows.
    EXPECT_EQ(WeaponBanks::Slot(1)->lock, 0x00050001u) << "held: it stays locked";
    // RequestLoad gives 0 because there is nothing to ask for, while LoadIfNeeded gives 1 because
    // the bank is there; a 0 here does not mean that the bank is missing.
    EXPECT_EQ(WeaponBanks::RequestLoad(1, 2), 0) << "in the slot already";
    EXPECT_EQ(WeaponBanks::LoadIfNeeded(1, 2), 1);

    // A file that is not there gives the slot's request up; the hold stays.
    ASSERT_EQ(WeaponBanks::RequestLoad(0, 9), 1);
    WeaponBanks::Slot(0)->lock |= 0x00070000u;
    LoaderPoll(false);
    // After a failed load only the request's bit is cleared, from 0x00070001 to 0x00070000, so the
    // holder's claim survives.
    EXPECT_EQ(WeaponBanks::Slot(0)->lock, 0x00070000u);
    EXPECT_EQ(WeaponBanks::Slot(0)->requested, -1);
    EXPECT_EQ(WeaponBanks::Slot(0)->loaded, -1);
    WeaponBanks::Slot(0)->lock = 0;  // the weapon lets the slot go
    EXPECT_EQ(WeaponBanks::RequestLoad(0, 9), 1) << "the slot can load again";
    LoaderPoll(false);
    EXPECT_EQ(WeaponBanks::Slot(0)->lock, 0u);
    EXPECT_EQ(WeaponBanks::Load(0, 9), 0);
    EXPECT_EQ(WeaponBanks::Slot(0)->lock, 0u) << "the synchronous load gives it up too";

    // A synchronous load into a free slot; the restart forgets every lock.
    EXPECT_EQ(WeaponBanks::Load(2, 2), 1);
    // With no holder, a synchronous load leaves the slot unlocked when it returns.
    EXPECT_EQ(WeaponBanks::Slot(2)->lock, 0u);
    WeaponBanks::Reset();
    EXPECT_EQ(WeaponBanks::FindSlotOfBank(2), -1);
    // Slot 1 still had both its hold and the request's bit; Reset clears the two together and
    // unloads the bank.
    EXPECT_EQ(WeaponBanks::Slot(1)->lock, 0u);
    EXPECT_FALSE(Loaded(ModelId(rifle)));
}

// Runs the loader inline to check how clump bank requests queue, replace one another and depend on
// the map name. Each finished bank posts one message, so the message count tells how many were
// really read.
TEST_F(BanksTest, TheLoaderThreadLoadsClumpBanksOneAtATimeForANamedMap) {
    GiveBankMemory(64, 0);
    StartLoader();
    const ModelDesc three = Box("Loader+Three"), four = Box("Loader+Four"), six = Box("Loader+Six");
    Disc().Write("LEVELS/L_NULL/" + ClumpBankFileName(3), WriteBankFile({three}));
    Disc().Write("LEVELS/L_NULL/" + ClumpBankFileName(4), WriteBankFile({four}));
    Disc().Write("LEVELS/L_NULL/" + ClumpBankFileName(6), WriteBankFile({six}));

    // Without a map name the level has no clump banks.
    EXPECT_EQ(ClumpBanks::RequestLoad(3), 1);
    EXPECT_TRUE(Queued("cbank_03.bin", 3));
    LoaderPoll(false);
    EXPECT_FALSE(ClumpBanks::AnyLoaded());
    // The poll served the request without loading anything, and nothing was announced.
    EXPECT_TRUE(g_postedBanks.empty());

    NameTheMap();
    EXPECT_EQ(ClumpBanks::RequestLoad(3), 1);
    EXPECT_EQ(ClumpBanks::RequestLoad(3), 1) << "queued already: asked once";
    LoaderPoll(false);
    EXPECT_TRUE(ClumpBanks::IsLoaded(3));
    EXPECT_TRUE(Loaded(ModelId(three)));
    // One message for two requests: the second found the first still queued and added nothing.
    EXPECT_EQ(g_postedBanks, (std::vector<std::string>{"ClumpBankLoaded"}));
    EXPECT_EQ(ClumpBanks::RequestLoad(3), 1) << "loaded";
    // Weapon bank targets have the top bit set, and so would -2 once stored as a 32-bit target.
    EXPECT_EQ(ClumpBanks::RequestLoad(-2), 0) << "a negative target would be read as a weapon bank";
    EXPECT_FALSE(Queued("cbank_-2.bin", static_cast<std::uint32_t>(-2)));

    // A newer request drops the older ones still waiting (not the one at the
    // ring's head, which the loader serves next); each bank is unloaded by
    // the main thread's update before the next is read.
    EXPECT_EQ(ClumpBanks::RequestLoad(4), 1);
    EXPECT_EQ(ClumpBanks::RequestLoad(5), 1);
    // Bank 4 is at the ring's head and stays; bank 5 waits behind it and is dropped. What is left
    // is 4, then 6, and the single poll below serves both.
    EXPECT_EQ(ClumpBanks::RequestLoad(6), 1);
    EXPECT_TRUE(Queued("cbank_04.bin", 4));
    EXPECT_FALSE(Queued("cbank_05.bin", 5));
    LoaderPoll(false);
    EXPECT_TRUE(ClumpBanks::IsLoaded(6));
    EXPECT_FALSE(Loaded(ModelId(three)));
    EXPECT_FALSE(Loaded(ModelId(four)));
    EXPECT_TRUE(Loaded(ModelId(six)));
    EXPECT_FALSE(ClumpBanks::UnloadPending());
    // Bank 4 is gone again by now, so this count is what shows that it was loaded on the way to
    // bank 6.
    EXPECT_EQ(g_postedBanks.size(), 3u) << "banks 3, 4 and 6";
}

// The same requests with the loader on its own thread. The second clump bank can only finish
// because PollUntilDone calls Update, which does the unload the thread is waiting for.
TEST_F(BanksTest, BanksLoadOnTheLoaderThreadInItsSlices) {
    GiveBankMemory(64, 192);
    StartLoader(false);
    NameTheMap();
    const ModelDesc one = Box("Thread+One"), two = Box("Thread+Two"), rifle = Box("Thread+Rifle");
    Disc().Write("LEVELS/L_NULL/" + ClumpBankFileName(1), WriteBankFile({one}));
    Disc().Write("LEVELS/L_NULL/" + ClumpBankFileName(2), WriteBankFile({two}));
    Disc().Write(WeaponBankFileName(40), WriteBankFile({rifle}));
    ASSERT_EQ(ClumpBanks::RequestLoad(1), 1);
    ASSERT_EQ(WeaponBanks::RequestLoad(2, 40), 1);
    PollUntilDone();
    EXPECT_TRUE(ClumpBanks::IsLoaded(1));
    EXPECT_TRUE(Loaded(ModelId(one)));
    EXPECT_EQ(WeaponBanks::FindSlotOfBank(40), 2);
    EXPECT_TRUE(Loaded(ModelId(rifle)));
    // Nobody held the slot during the load, so the finished request unlocks it.
    EXPECT_EQ(WeaponBanks::Slot(2)->lock, 0u);
    // The next clump bank waits on the thread for the main thread's unload.
    ASSERT_EQ(ClumpBanks::RequestLoad(2), 1);
    PollUntilDone();
    EXPECT_TRUE(ClumpBanks::IsLoaded(2));
    EXPECT_FALSE(Loaded(ModelId(one)));
    EXPECT_TRUE(Loaded(ModelId(two)));
    EXPECT_EQ(g_postedBanks, (std::vector<std::string>{"ClumpBankLoaded", "ClumpBankLoaded"}));
}

// A model without textures has an empty id in its dictionary place. Looking that up must not
// create a record for (0,0), and the clump still has to be built.
TEST_F(BanksTest, ABankModelWithoutDictionaryMakesNoRecordForItsEmptyPlace) {
    GiveBankMemory(64, 0);
    ModelDesc bare = Box("Bare+Box");
    bare.textures.reset();
    ReadClumpBank(WriteBankFile({bare}), 1);
    GodClump* model = GodAsClump(GodAssetFind(ModelId(bare)));
    ASSERT_NE(model, nullptr);
    EXPECT_NE(model->GetClump(), nullptr);
    EXPECT_EQ(GodAssetLookup(GodID{}), nullptr) << "no record of id (0, 0)";
    // The model and its DFF; there is no dictionary to count.
    EXPECT_EQ(UsedEntries(ClumpBanks::Table()), 2);
}

// Fills the ring with requests of another kind, which stay there because nothing polls.
// RequestLoad then has to undo its own lock and request number, or the slot would stay locked for
// a load that never comes.
TEST_F(BanksTest, AWeaponBankRequestTheRingCannotTakeIsGivenUp) {
    StartLoader();
    for (int i = 0; i < kLoadRingSize; ++i) ASSERT_TRUE(QueueLoadRequest(eLoadSoundBank, "", static_cast<std::uintptr_t>(i)));
    LogCapture log;
    EXPECT_EQ(WeaponBanks::RequestLoad(0, 3), 0);
    EXPECT_EQ(WeaponBanks::Slot(0)->lock, 0u);
    EXPECT_EQ(WeaponBanks::Slot(0)->requested, -1);
    EXPECT_TRUE(log.Contains("the request ring is full"));
    CancelLoadRequests();
}

// Banks can also arrive inside the game data stream. The record's last value is the same target
// the loader uses: 3 is clump bank 3, and 0x80000102 is bank 2 for slot 1.
TEST_F(BanksTest, GameDataKind28ReadsBanksIntoTheirPlaces) {
    GiveBankMemory(64, 192);
    // Kept so that the hooks can be put back at the end; the bank readers are added only to the
    // copy.
    FrameworkHooks hooks = GetFrameworkHooks();
    FrameworkHooks withBanks = hooks;
    withBanks.readClumpBank = ClumpBanks::Read;
    withBanks.readWeaponBank = WeaponBanks::Read;
    SetFrameworkHooks(withBanks);
    RegisterGameDataCommand();
    const ModelDesc crate = Box("Data+Crate"), rifle = Box("Data+Rifle");
    PendingLoadSteps = 0;
    CommandStreamWriter w;
    w.GameData(GameDataRecord(28, 0, WriteBankFile({crate}), 3));
    w.GameData(GameDataRecord(28, 0, WriteBankFile({rifle}), 0x80000102u));
    Replay(w);
    EXPECT_TRUE(ClumpBanks::IsLoaded(3));
    EXPECT_TRUE(Loaded(ModelId(crate)));
    EXPECT_EQ(WeaponBanks::FindSlotOfBank(2), 1);
    EXPECT_TRUE(Loaded(ModelId(rifle)));
    EXPECT_EQ(g_postedBanks, (std::vector<std::string>{"ClumpBankLoaded"})) << "only the clump bank is announced";
    EXPECT_EQ(PendingLoadSteps, 0);
    UnregisterGameDataCommand();
    SetFrameworkHooks(hooks);
}

// Checks that the level block is shared out without overlap: the clump window first, then the
// three weapon slots in order, all within the share the banks asked for.
TEST_F(BanksTest, TheLevelMemoryBlockGivesTheBanksTheirWindows) {
    FrameworkHooks hooks = GetFrameworkHooks();
    FrameworkHooks withBanks = hooks;
    withBanks.bankMemoryBytes = BankMemoryBytes;
    withBanks.setBankMemory = SetBankMemory;
    withBanks.defaultClumpBank = [] { return ClumpBanks::DefaultClumpBank; };
    withBanks.setDefaultClumpBank = [](int bank) { ClumpBanks::DefaultClumpBank = bank; };
    SetFrameworkHooks(withBanks);
    SectionsInit();
    ClumpBanks::SetWindowSize(64 * 1024);
    WeaponBanks::SetBudget(100 * 1024);
    // Each slot gets a third of the budget rounded down to a multiple of 32: 102400 / 3 is 34133,
    // which becomes 34112, and three of those make 102336.
    EXPECT_EQ(WeaponBanks::TotalBudget(), 3u * ((100u * 1024 / 3) & ~31u));
    ASSERT_TRUE(SetupLevelMemory());
    const BankWindow& clump = ClumpBanks::Window();
    ASSERT_NE(clump.base, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(clump.base) % 32, 0u);
    EXPECT_LE(clump.size, 64u * 1024 * kLevelMemoryHostScale);
    for (int s = 0; s < kWeaponBankSlots; ++s) {
        const BankWindow& w = WeaponBanks::Slot(s)->window;
        ASSERT_NE(w.base, nullptr);
        // The first slot is measured against the end of the clump window, each later one against
        // the end of the slot before it.
        const std::uint8_t* previousEnd =
            s == 0 ? clump.base + clump.size : WeaponBanks::Slot(s - 1)->window.base + WeaponBanks::Slot(s - 1)->window.size;
        EXPECT_GE(w.base, previousEnd) << "slot " << s << " lies after what comes before it";
    }
    const BankWindow& last = WeaponBanks::Slot(2)->window;
    EXPECT_LE(last.base + last.size, clump.base + BankMemoryBytes() * kLevelMemoryHostScale)
        << "the windows stay inside the banks' share";

    // The checkpoint keeps the default clump bank, "none" included.
    ClumpBanks::DefaultClumpBank = 7;
    CheckpointSave();
    // A different value is set between save and restore, so the test passes only if the restore
    // really writes the saved one.
    ClumpBanks::DefaultClumpBank = 2;
    CheckpointRestore();
    EXPECT_EQ(ClumpBanks::DefaultClumpBank, 7);
    ClumpBanks::DefaultClumpBank = -1;
    CheckpointSave();
    ClumpBanks::DefaultClumpBank = 2;
    CheckpointRestore();
    EXPECT_EQ(ClumpBanks::DefaultClumpBank, -1);
    CheckpointClear();

    ReleaseLevelMemory();
    // Giving the block back must also clear the windows, which would otherwise point into released
    // memory.
    EXPECT_EQ(ClumpBanks::Window().base, nullptr);
    EXPECT_EQ(WeaponBanks::Slot(0)->window.base, nullptr);
    SectionsShutdown();
    SetFrameworkHooks(hooks);
}

// The buffer holds seven characters and the terminating zero, so "averylongname" is cut to
// "averylo" before its dot is reached. The same buffer serves every call, so a short result such
// as "a" is right only if it is terminated over the longer one before it.
TEST(StripExtension, CopiesUpToTheFirstDotWithinItsBuffer) {
    char out[8];
    StripExtension(out, sizeof out, "crate.tga");
    EXPECT_STREQ(out, "crate");
    StripExtension(out, sizeof out, "noext");
    EXPECT_STREQ(out, "noext");
    StripExtension(out, sizeof out, "a.b.c");
    EXPECT_STREQ(out, "a");
    StripExtension(out, sizeof out, "averylongname.tga");
    EXPECT_STREQ(out, "averylo");
}

}  // namespace

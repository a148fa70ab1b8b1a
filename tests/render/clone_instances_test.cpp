/*
 * Builds clone models and visibility tables as bytes in memory, loads them through the readers,
 * draws them with RenderClones and compares the pipeline runs and DMA kicks that BatchRecorder
 * collected. The table, the clone slots, the section slots and the recorder are global state, so
 * the fixture empties the section slots around a test and loops that draw again clear the recorder
 * first. An entry is drawn when its clone id names a filled slot, so drawing tests load clones as
 * well as a table. Damaged records are made by patching a good one at the offsets the writer
 * reports in its layout.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "disctool/demo_level.h"
#include "framework/framework_hooks.h"
#include "framework/level_record_stream.h"
#include "framework/level_sections.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_user_data.h"
#include "render/render_settings.h"
#include "render/world_render.h"
#include "render/world_render_fixture.h"
#include "rwwriter/clone_clump_writer.h"
#include "rwwriter/visibility_writer.h"
#include "support/framework_fixture.h"

namespace {

using rwwriter::InstanceMatrix;
using rwwriter::VisibilityEntryDesc;
using rwwriter::VisibilityItemDesc;
using rwwriter::VisibilityLayout;
using rwwriter::VisibilityTableDesc;

// Adds section slot handling and table loading to the world render fixture. The slots outlive a
// test, so they are emptied on both sides of it: a section left loaded would draw its list in a
// later test.
class CloneTest : public WorldRenderTest {
protected:
    void SetUp() override {
        WorldRenderTest::SetUp();
        for (int i = 0; i < kSectionSlots; ++i) {
            GetSectionSlot(i).loaded = 0;
            GetSectionSlot(i).sectionId = -1;
        }
    }
    void TearDown() override {
        for (int i = 0; i < kSectionSlots; ++i) {
            GetSectionSlot(i).loaded = 0;
            GetSectionSlot(i).sectionId = -1;
        }
        WorldRenderTest::TearDown();
    }
    // Passes the byte count as the record's length. A true result does not mean that the table is
    // intact: the tests below load damaged tables with success and see the damage handled at
    // lookup or while drawing.
    bool LoadBytes(const std::vector<std::uint8_t>& bytes) {
        RwStream* stream = OpenMemory(bytes);
        const bool read = ReadVisibilityTable(stream, static_cast<std::uint32_t>(bytes.size()));
        RwStreamClose(stream, nullptr);
        return read;
    }
    // When a layout is passed, the writer fills in where lists, entries and items landed, so that
    // tests need no offsets worked out by hand.
    bool Load(const VisibilityTableDesc& table, VisibilityLayout* layout = nullptr) {
        return LoadBytes(rwwriter::WriteVisibilityTable(table, layout));
    }
    // Fills slots 1 and 2. The assertions return from this helper and not from the test that
    // called it.
    void LoadTwoClones() {
        LoadClones({rwwriter::CloneModelDesc{1, rwwriter::BoxGeometry(0.5f)},
                    rwwriter::CloneModelDesc{2, rwwriter::BoxGeometry(1.0f)}});
        ASSERT_NE(CloneSlot(1), nullptr);
        ASSERT_NE(CloneSlot(2), nullptr);
    }
    // Overwrites one word in the machine's byte order. memcpy allows an unaligned offset; the
    // caller keeps all four bytes inside the record.
    static void Put(std::vector<std::uint8_t>& bytes, std::uint32_t at, std::uint32_t word) {
        std::memcpy(bytes.data() + at, &word, 4);
    }
    static void PutHalf(std::vector<std::uint8_t>& bytes, std::uint32_t at, std::uint16_t half) {
        std::memcpy(bytes.data() + at, &half, 2);
    }
};

// An entry with its matrices inline, one unit apart along x. Tests vary the instance count to tell
// from a recorded run which entry was drawn.
VisibilityEntryDesc Batch(std::uint32_t id, int instances, float z = 100.0f) {
    VisibilityEntryDesc e;
    e.cloneId = id;
    for (int i = 0; i < instances; ++i) e.matrices.push_back(InstanceMatrix({static_cast<float>(i), 0, z}));
    return e;
}

// A mode 1 entry with one item for each depth. An item has three instances at x 0, 2 and -2, all
// within its sphere of radius 5, so the sphere alone decides whether the item is culled.
VisibilityEntryDesc Lit(std::uint32_t id, std::vector<float> itemDepths) {
    VisibilityEntryDesc e;
    e.cloneId = id;
    e.mode = 1;
    for (float z : itemDepths) {
        VisibilityItemDesc item;
        item.sphere = RwSphere{{0, 0, z}, 5};
        item.instances = {InstanceMatrix({0, 0, z}), InstanceMatrix({2, 0, z}), InstanceMatrix({-2, 0, z})};
        e.items.push_back(item);
    }
    return e;
}

// The pipelines in drawing order, which makes a whole walk comparable in one line.
std::vector<int> RunPipelines() {
    std::vector<int> pipes;
    for (const PipelineRun& run : BatchRecorder::runs) pipes.push_back(run.pipeline);
    return pipes;
}

}  // namespace

TEST_F(CloneTest, AShortFormTableOfThreeListsLooksUpMinusOneAsTheLast) {
    VisibilityTableDesc table;
    table.lists = {{Batch(1, 1)}, {Batch(1, 2)}, {Batch(1, 3)}};
    VisibilityLayout layout;
    ASSERT_TRUE(Load(table, &layout));
    EXPECT_EQ(VisibilityVersion(), 0u);
    EXPECT_EQ(VisibilityListCount(), 3);
    // List numbers start at 1, and -1 stands for the last list, so -1 and 3 give the same offset
    // here.
    EXPECT_EQ(VisibilityLookup(-1), layout.listOffsets[2]);
    EXPECT_EQ(VisibilityLookup(3), layout.listOffsets[2]);
    EXPECT_EQ(VisibilityLookup(1), layout.listOffsets[0]);
    // 4 is just past the end, and 0 and -2 are the neighbours of valid numbers. 1 << 30 times four
    // is 2^32, which wraps to 0 in 32 bits.
    for (int outside : {4, 0, -2, 1 << 30}) EXPECT_EQ(VisibilityLookup(outside), -1) << outside;
}

// The first word is either a version or a list count. 65537 is 0x10001 and is taken as the
// version, while 65536, one less, is still a short-form count; the two halves of the test stand on
// either side of that border.
TEST_F(CloneTest, AFirstWordOf65537IsTheLongFormVersion10001) {
    VisibilityTableDesc table;
    table.version = 65537;
    table.lists = {{Batch(1, 1)}, {Batch(1, 1)}};
    VisibilityLayout layout;
    ASSERT_TRUE(Load(table, &layout));
    EXPECT_EQ(VisibilityVersion(), 0x10001u);
    EXPECT_EQ(VisibilityListCount(), 2);
    EXPECT_EQ(VisibilityLookup(-1), layout.listOffsets[1]);
    VisibilityTableDesc shortForm;
    shortForm.lists.assign(65536, {});
    ASSERT_TRUE(Load(shortForm));
    EXPECT_EQ(VisibilityVersion(), 0u);
    EXPECT_EQ(VisibilityListCount(), 65536);
}

TEST_F(CloneTest, TheLevelListAndTheLoadedSectionsListsAreDrawnInThatOrder) {
    LoadTwoClones();
    VisibilityTableDesc table;
    // The three lists differ in clone and instance count. The last one is the level's and comes
    // first: clone 1 with 2 instances. Section 2 then adds the second list, clone 2 with 1
    // instance. A run of 4 would mean that the unloaded section 1 had been drawn.
    table.lists = {{Batch(2, 4)}, {Batch(2, 1)}, {Batch(1, 2)}};
    ASSERT_TRUE(Load(table));
    GetSectionSlot(1).loaded = 1;
    GetSectionSlot(1).sectionId = 2;
    GetSectionSlot(2).loaded = 0;  // not loaded: its list is not drawn
    GetSectionSlot(2).sectionId = 1;
    GetSectionSlot(3).loaded = 1;
    GetSectionSlot(3).sectionId = 9;  // no such list
    GetRenderSettings().fogType = 1;  // linear fog
    RenderClones();
    // Puts the fog type back before the assertions, so that a failed one cannot leave fog on for
    // later tests. The render states checked below are those RenderClones left behind.
    ResetRenderSettings();
    ASSERT_EQ(BatchRecorder::runs.size(), 2u);
    EXPECT_EQ(BatchRecorder::runs[0].atomic, CloneSlot(1));
    EXPECT_EQ(BatchRecorder::runs[0].instances, 2);
    EXPECT_EQ(BatchRecorder::runs[1].atomic, CloneSlot(2));
    EXPECT_EQ(BatchRecorder::runs[1].instances, 1);
    EXPECT_EQ(RwRenderStateValue(rwRENDERSTATEFOGENABLE), 1u);
    EXPECT_EQ(RwRenderStateValue(rwRENDERSTATECULLMODE), std::uintptr_t{rwCULLMODECULLBACK});
    EXPECT_EQ(RwRenderStateValue(rwRENDERSTATESRCBLEND), std::uintptr_t{rwBLENDSRCALPHA});
    EXPECT_EQ(RwRenderStateValue(rwRENDERSTATEDESTBLEND), std::uintptr_t{rwBLENDINVSRCALPHA});
    EXPECT_EQ(RwRenderStateValue(rwRENDERSTATEZWRITEENABLE), 1u);
}

TEST_F(CloneTest, AnEntryNamingAnEmptySlotIsSkippedAndTheNextStillDrawn) {
    LoadTwoClones();
    VisibilityTableDesc table;
    VisibilityEntryDesc lit = Batch(2, 2);
    lit.mode = 1;  // short form lit: inline matrices through the lit pipeline
    // No clone 7 is loaded, so the first entry counts as skipped and the other two as drawn.
    table.lists = {{Batch(7, 3), Batch(1, 1), lit}};
    ASSERT_TRUE(Load(table));
    RenderClones();
    EXPECT_EQ(RunPipelines(), (std::vector<int>{eMeshBatchPipeInside, eMeshBatchPipeLit}));
    EXPECT_EQ(LastCloneDrawStats().skipped, 1);
    EXPECT_EQ(LastCloneDrawStats().entries, 2);
}

// The extra "Name" array gives the model two user data arrays, so the reader has to find the id by
// the array's name. Of the three models just number 12 is counted, since 500 and 0 are out of
// range and are logged instead.
TEST_F(CloneTest, TheCloneIdIsTheFirstValueOfTheArrayNamedCloneIdWhereverItStands) {
    rwwriter::CloneModelDesc model{12, rwwriter::BoxGeometry(1.0f)};
    rwwriter::UserDataDesc name;
    name.name = "Name";
    name.strings = {"crate"};
    model.geometry.userData.push_back(name);
    rwwriter::CloneModelDesc outside{500, rwwriter::BoxGeometry(1.0f)};
    rwwriter::CloneModelDesc zero{0, rwwriter::BoxGeometry(1.0f)};
    LogCapture log;
    ASSERT_NE(LoadClones({model, outside, zero}), nullptr);
    ASSERT_EQ(RpGeometryGetUserDataArrayCount(RpAtomicGetGeometry(CloneSlot(12))), 2);
    EXPECT_EQ(CloneCount(), 1);
    EXPECT_TRUE(log.Contains("clone id 500 is outside"));
    EXPECT_TRUE(log.Contains("clone id 0 is outside"));
    EXPECT_TRUE(RwMatrixIsIdentity(RwFrameGetMatrix(RpAtomicGetFrame(CloneSlot(12)))));
}

TEST_F(CloneTest, ASecondCloneClumpTurnsClonesOffAndARecordWithoutAClumpLeavesTheTableEmpty) {
    // Four bytes that hold no clump: the read fails, but it neither fills a slot nor counts as the
    // first clump, so the load that follows still works.
    const std::vector<std::uint8_t> none = {1, 2, 3, 4};
    RwStream* stream = OpenMemory(none);
    EXPECT_EQ(ReadCloneClump(stream), nullptr);
    RwStreamClose(stream, nullptr);
    EXPECT_EQ(CloneCount(), 0);
    EXPECT_FALSE(ClonesDisabled());

    LoadTwoClones();
    VisibilityTableDesc table;
    table.lists = {{Batch(1, 1)}};
    ASSERT_TRUE(Load(table));
    LoadClones({rwwriter::CloneModelDesc{1, rwwriter::BoxGeometry(0.5f)}});
    // Drawing stays off although both clumps and the table are valid. WorldRenderInit lifts this
    // and empties the slots as well.
    EXPECT_TRUE(ClonesDisabled());
    RenderClones();
    EXPECT_TRUE(BatchRecorder::runs.empty());
    WorldRenderInit();
    EXPECT_FALSE(ClonesDisabled());
    EXPECT_EQ(CloneCount(), 0);
}

// Draws the same table in two long-form versions. The item at depth -100 is behind the camera and
// is culled with its sphere, which leaves two item runs and the inline batch.
TEST_F(CloneTest, LongFormLitItemsGoByReferenceAndAreCulledByTheirSpheres) {
    LoadTwoClones();
    for (std::uint32_t version : {rwwriter::kVisibilityLitItems, rwwriter::kVisibilityItems}) {
        BatchRecorder::Clear();
        VisibilityTableDesc table;
        table.version = version;
        table.lists = {{Lit(2, {100.0f, -100.0f, 50.0f}), Batch(1, 2)}};
        VisibilityLayout layout;
        ASSERT_TRUE(Load(table, &layout));
        RenderClones();
        // The two versions differ in the pipeline recorded for an item: the lit one for the first,
        // -1 for the second.
        const int own = version == rwwriter::kVisibilityLitItems ? eMeshBatchPipeLit : -1;
        EXPECT_EQ(RunPipelines(), (std::vector<int>{own, own, eMeshBatchPipeInside})) << std::hex << version;
        EXPECT_EQ(LastCloneDrawStats().itemsCulled, 1);
        const KickedChain& ref = BatchRecorder::kicks[0];
        ASSERT_EQ(ref.Quadwords(), 1);
        // The 16 here and in the last word is the item's length in quadwords: 3 instances of 5,
        // plus 1.
        EXPECT_EQ(ref.Word(0, 0), 0x30000000u | 16u);
        // The kick points into the loaded record, 32 bytes past the item's start, and does not
        // carry the matrices itself.
        EXPECT_EQ(ref.Word(0, 1), layout.entries[0][0].items[0] + 32);
        EXPECT_EQ(ref.Word(0, 2), 0x01000404u);
        EXPECT_EQ(ref.Word(0, 3), 0x6c000000u | (16u << 16) | 0x2ffu);
        EXPECT_EQ(BatchRecorder::runs[0].instances, 3);
    }
}

TEST_F(CloneTest, AnItemLongerThanOneUnpackIsSkippedAndLoggedAndTheNextStillSent) {
    LoadTwoClones();
    VisibilityTableDesc table;
    table.version = rwwriter::kVisibilityLitItems;
    VisibilityEntryDesc entry = Lit(2, {100.0f, 100.0f});
    // By the same sum as 3 instances giving 16, 60 instances give 60 * 5 + 1 = 301.
    entry.items[0].instances.assign(60, InstanceMatrix({0, 0, 100}));  // 301 quadwords
    table.lists = {{entry}};
    ASSERT_TRUE(Load(table));
    LogCapture log;
    RenderClones();
    EXPECT_EQ(RunPipelines(), (std::vector<int>{eMeshBatchPipeLit}));
    EXPECT_EQ(LastCloneDrawStats().itemsSkipped, 1);
    EXPECT_TRUE(log.Contains("301 quadwords does not fit"));
}

// Items of this version are not drawn, while the inline batch in the same list still is. Drawing
// twice without clearing the recorder gives two batch runs, yet the log message appears once.
TEST_F(CloneTest, ConsoleDmaProgramItemsAreSkippedAndLoggedOnce) {
    LoadTwoClones();
    VisibilityTableDesc table;
    table.version = rwwriter::kVisibilityDmaChains;
    table.lists = {{Lit(2, {100.0f}), Lit(2, {100.0f, 50.0f}), Batch(1, 1)}};
    ASSERT_TRUE(Load(table));
    LogCapture log;
    RenderClones();
    RenderClones();
    EXPECT_EQ(RunPipelines(), (std::vector<int>{eMeshBatchPipeInside, eMeshBatchPipeInside}));
    // One item in the first entry and two in the second. The figure is 3 and not 6 after two draws
    // because the statistics cover the last draw.
    EXPECT_EQ(LastCloneDrawStats().itemsSkipped, 3);
    const std::string text = log.Text();
    const auto first = text.find("console DMA programs");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find("console DMA programs", first + 1), std::string::npos);
}

TEST_F(CloneTest, ADmaProgramCountIsCheckedAgainstTheRecordBeforeItCounts) {
    LoadTwoClones();
    VisibilityTableDesc table;
    table.version = rwwriter::kVisibilityDmaChains;
    // The same item list behind many entries: each counts what the record holds.
    table.lists = {{Lit(2, {100.0f, 50.0f}), Batch(1, 1)}};
    VisibilityLayout layout;
    const std::vector<std::uint8_t> good = rwwriter::WriteVisibilityTable(table, &layout);
    // The first word at the entry's data offset is the item count, which is what the loop
    // overwrites.
    const std::uint32_t list = layout.entries[0][0].dataOffset;
    // 2 is the true count and 3 is one too many. The others are the largest signed value and one
    // that reads as -1 when signed, so a signed comparison would let it through.
    for (std::uint32_t count : {2u, 3u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(count);
        BatchRecorder::Clear();
        std::vector<std::uint8_t> bytes = good;
        Put(bytes, list, count);
        ASSERT_TRUE(LoadBytes(bytes));
        RenderClones();
        const bool fits = count == 2;
        // A count that does not fit adds nothing to the skipped items and ends the list, so the
        // batch behind it is not drawn either.
        EXPECT_EQ(LastCloneDrawStats().itemsSkipped, fits ? 2 : 0);
        EXPECT_EQ(LastCloneDrawStats().listsCut, fits ? 0 : 1);
        EXPECT_EQ(RunPipelines(), fits ? std::vector<int>{eMeshBatchPipeInside} : std::vector<int>{});
    }
}

// Id 12 turns up three times: twice within one model, since the writer adds an array of its own
// beside the one added here, and once more in a second model. It still fills a single slot.
TEST_F(CloneTest, ModelsOfOneCloneIdCountOnce) {
    rwwriter::CloneModelDesc twice{12, rwwriter::BoxGeometry(1.0f)};
    rwwriter::UserDataDesc again;
    again.name = "CloneID";
    again.format = 1;
    again.ints = {12};
    twice.geometry.userData.push_back(again);
    ASSERT_NE(LoadClones({twice, rwwriter::CloneModelDesc{12, rwwriter::BoxGeometry(2.0f)},
                          rwwriter::CloneModelDesc{3, rwwriter::BoxGeometry(1.0f)}}),
              nullptr);
    EXPECT_EQ(CloneCount(), 2) << "ids 12 and 3";
    EXPECT_NE(CloneSlot(12), nullptr);
}

// One long-form table, one field broken at a time.
TEST_F(CloneTest, AFieldPastTheRecordEndsItsListAndABackwardLinkEndsTheWalk) {
    LoadTwoClones();
    VisibilityTableDesc table;
    table.version = rwwriter::kVisibilityLitItems;
    table.lists = {{Batch(1, 2), Lit(2, {100.0f}), Batch(1, 1)}};
    VisibilityLayout layout;
    const std::vector<std::uint8_t> good = rwwriter::WriteVisibilityTable(table, &layout);
    const auto size = static_cast<std::uint32_t>(good.size());
    // The cases patch an entry at +0 (clone id), +4 (matrix count), +52 (offset of the matrices or
    // the item list) and +60 (offset of the next entry), and an item at +4 (sphere offset) and +16
    // (length, a half word).
    const std::uint32_t e0 = layout.entries[0][0].offset;
    const std::uint32_t e1 = layout.entries[0][1].offset;
    const std::uint32_t item = layout.entries[0][1].items[0];
    const int all = eMeshBatchPipeInside, lit = eMeshBatchPipeLit;
    // `pipelines` is what must still be drawn before the walk stops, and `cut` is the number of
    // lists ended early.
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> breakIt;
        std::vector<int> pipelines;
        int cut;
    };
    // A bad list offset or count means that no list is found, so nothing is drawn or cut. A bad
    // field in an entry keeps what was drawn before it and cuts the list. An unknown clone id
    // skips its entry alone. size - 8 starts inside the record but leaves no room for an entry's
    // fields, and size - 64 is too little for two matrices. A next offset that does not move
    // forward has to end the walk, or it would run for ever.
    const std::vector<Case> cases = {
        {"intact", [](auto&) {}, {all, lit, all}, 0},
        {"list offset past the record", [&](auto& b) { Put(b, layout.listTableOffset, size); }, {}, 0},
        {"list count past the record", [&](auto& b) { Put(b, layout.countOffset, 0x40000000); }, {}, 0},
        {"matrix count past the record", [&](auto& b) { Put(b, e0 + 4, 0x10000000); }, {}, 1},
        {"matrix offset past the record", [&](auto& b) { Put(b, e0 + 52, size - 64); }, {}, 1},
        {"entry past the record", [&](auto& b) { Put(b, e0 + 60, size - 8); }, {all}, 1},
        {"next offset backwards", [&](auto& b) { Put(b, e1 + 60, e0); }, {all, lit}, 1},
        {"next offset standing still", [&](auto& b) { Put(b, e0 + 60, e0); }, {all}, 1},
        {"item list past the record", [&](auto& b) { Put(b, e1 + 52, size - 4); }, {all}, 1},
        {"item count past the items", [&](auto& b) { Put(b, layout.entries[0][1].dataOffset, 5); }, {all, lit}, 1},
        {"item length past the record", [&](auto& b) { PutHalf(b, item + 16, 0xffff); }, {all}, 1},
        {"sphere past the record", [&](auto& b) { Put(b, item + 4, size); }, {all}, 1},
        {"clone id 500", [&](auto& b) { Put(b, e1, 500); }, {all, all}, 0},
        {"clone id 0xffffffff", [&](auto& b) { Put(b, e1, 0xffffffffu); }, {all, all}, 0},
    };
    for (const Case& c : cases) {
        BatchRecorder::Clear();
        // Starts again from the intact bytes, so a case has just its own damage.
        std::vector<std::uint8_t> bytes = good;
        c.breakIt(bytes);
        ASSERT_TRUE(LoadBytes(bytes)) << c.name;
        RenderClones();
        EXPECT_EQ(RunPipelines(), c.pipelines) << c.name;
        EXPECT_EQ(LastCloneDrawStats().listsCut, c.cut) << c.name;
    }
}

TEST_F(CloneTest, AShortFormCountPastTheRecordEndsTheList) {
    LoadTwoClones();
    VisibilityTableDesc table;
    table.lists = {{Batch(1, 2), Batch(2, 1)}};
    VisibilityLayout layout;
    std::vector<std::uint8_t> bytes = rwwriter::WriteVisibilityTable(table, &layout);
    // The count of the second entry. Times 64 it is exactly 2^32, which wraps to 0 in 32-bit
    // arithmetic. The first entry is still drawn.
    Put(bytes, layout.entries[0][1].offset + 4, 0x04000000);
    ASSERT_TRUE(LoadBytes(bytes));
    RenderClones();
    EXPECT_EQ(RunPipelines(), (std::vector<int>{eMeshBatchPipeInside}));
    EXPECT_EQ(LastCloneDrawStats().listsCut, 1);
    // A record cut short of its list table gives no lists.
    bytes.resize(6);
    // Six bytes hold the first word but not a whole list offset. Loading still succeeds, and the
    // lookup is what reports that there is no list.
    ASSERT_TRUE(LoadBytes(bytes));
    EXPECT_EQ(VisibilityLookup(1), -1);
}

// Sends both records through the level record loop, with the hooks pointing at the real readers.
// The table comes before the clump it refers to, which works because clone ids are looked up when
// drawing.
TEST_F(CloneTest, TheLevelRecordStreamHandsRecordsSevenAndFifteenToTheirReaders) {
    const FrameworkHooks saved = GetFrameworkHooks();
    FrameworkHooks hooks = saved;
    hooks.readVisibilityTable = [](RwStream* s, std::uint32_t size) { ReadVisibilityTable(s, size); };
    hooks.readCloneClump = [](RwStream* s) { ReadCloneClump(s); };
    SetFrameworkHooks(hooks);
    VisibilityTableDesc table;
    table.lists = {{Batch(3, 5)}};
    std::vector<std::uint8_t> stream;
    AppendLevelRecord(stream, eLevelRecordVisibility, rwwriter::WriteVisibilityTable(table));
    AppendLevelRecord(stream, eLevelRecordCloneClump,
                      rwwriter::WriteCloneClump({rwwriter::CloneModelDesc{3, rwwriter::BoxGeometry(1.0f)}}));
    RwStream* s = OpenMemory(stream);
    // Starts as true, so the check below passes only if the loop itself clears it.
    bool failed = true;
    LevelRecordLoop(s, LevelRecordContext{}, &failed);
    RwStreamClose(s, nullptr);
    // The hooks are global and are put back before the first assertion that could leave the test
    // early.
    SetFrameworkHooks(saved);
    EXPECT_FALSE(failed);
    EXPECT_EQ(VisibilityListCount(), 1);
    ASSERT_NE(CloneSlot(3), nullptr);
    RenderClones();
    ASSERT_EQ(BatchRecorder::runs.size(), 1u);
    EXPECT_EQ(BatchRecorder::runs[0].instances, 5);
}

/*
 * Delivers records of single types and checks what each does with its body: copy it, ask for
 * further records, or become the current map. The usual path is a request, then a delivery, then a
 * look at the record or at what is now pending. Several types also count down PendingLoadSteps,
 * which a test has to set beforehand. Bodies that are too long, too short or malformed are
 * included, since the stream has to stay readable after them.
 */
#include "god_fixture.h"

#include "framework/run_state.h"
#include "god/god_copy_callbacks.h"
#include "god/god_database.h"
#include "god/god_performance_list.h"
#include "god/god_ref.h"
#include "god/god_string.h"
#include "god/god_text.h"
#include "god/god_value.h"
#include "levelobjects/trigger/trigger.h"
#include "script/image/god_script_file.h"
#include "scriptasm/script_assembler.h"
#include "world/animation/anim_maps.h"
#include "world/animation/god_anim_bank.h"
#include "world/animation/god_hit_death_map.h"
#include "world/animation/god_performance_map.h"
#include "world/animation/god_scene_map.h"
#include "world/animation/god_transition_map.h"

namespace {

using GodRecordsTest = GodTest;

TEST_F(GodRecordsTest, OversizedBodiesAreCutToTheirArray) {
    // A text body of 20 entries: the 15 of the array are read, the rest is
    // skipped, and the strings nested after it still arrive in order.
    GodID id = GodKey("Texts+Big");
    GodID english = GodKey("Texts+Big+English");
    auto* text = static_cast<GodText*>(GodAssetRequest(id, GodText::kType, nullptr, nullptr, nullptr));
    GodBody body;
    // 14 fillers of kind 0 put the English entry in the 15th and last place: 14 + 1 + 5 makes the
    // 20 entries.
    for (int i = 0; i < 14; ++i) body.Ref(0, GodKey("Unused+" + std::to_string(i)));
    body.Ref(11, english);  // the 15th entry: still read
    // These have the same kind as the English entry, so they would be asked for if they were read.
    // That none is pending afterwards shows where the reading stopped.
    for (int i = 0; i < 5; ++i) body.Ref(11, GodKey("Beyond+" + std::to_string(i)));
    GodRecordTree tree(id, body);
    tree.Nest(GodRecords::String(english, "Hello"));
    EXPECT_EQ(Deliver({tree}), 1);
    ASSERT_NE(text->text, nullptr);
    EXPECT_STREQ(text->text, "Hello");
    EXPECT_EQ(GodAssetFindPending(GodKey("Beyond+0")), nullptr) << "entries past the array are not read";
}

TEST_F(GodRecordsTest, StringsKeepEmbeddedBytesAndEndWithNul) {
    GodID id = GodKey("S");
    auto* s = static_cast<GodString*>(GodAssetRequest(id, GodString::kType, nullptr, nullptr, nullptr));
    GodID empty = GodKey("Empty");
    auto* e = static_cast<GodString*>(GodAssetRequest(empty, GodString::kType, nullptr, nullptr, nullptr));
    Deliver({GodRecords::String(id, "abc"), GodRecords::String(empty, "")});
    EXPECT_STREQ(s->GetText(), "abc");
    // An empty string still gets a text of its own, so an empty text and a missing one can be told
    // apart.
    ASSERT_NE(e->GetText(), nullptr);
    EXPECT_STREQ(e->GetText(), "");
}

TEST_F(GodRecordsTest, DeferredReferenceRequestsWhatItNames) {
    GodID refId = GodKey("Ref");
    GodID target = GodKey("Target");
    std::uint32_t copied = 0;
    // The reference is told in advance what to do with the id it will name: ask for it as a
    // GodValue and have GodValueCopy write the number to copied. That variable must outlive the
    // delivery.
    GodRef* ref = GodRef::RequestConfigured(refId, GodValue::kType, GodValueCopy, nullptr, &copied);
    ASSERT_NE(ref, nullptr);
    GodRecordTree tree = GodRecords::Ref(refId, target);
    tree.Nest(GodRecords::Value(target, 1234));
    Deliver({tree});
    EXPECT_EQ(copied, 1234u);
    EXPECT_EQ(GodAssetFind(refId), ref) << "the reference stays loaded";
    EXPECT_EQ(GodAssetFind(target), nullptr) << "the copied value does not";
    // An unconfigured reference requests nothing.
    GodAssetRequest(GodKey("Bare"), GodRef::kType, nullptr, nullptr, nullptr);
    Deliver({GodRecords::Ref(GodKey("Bare"), GodKey("Nowhere"))});
    EXPECT_EQ(GodAssetFindPending(GodKey("Nowhere")), nullptr);
}

// A failed assembly is reported but does not stop the test, so the caller goes on with whatever
// bytes there are.
GodBytes Script(const std::string& source) {
    scriptasm::Output out;
    std::string error;
    EXPECT_TRUE(scriptasm::Assemble(source, out, error)) << error;
    return out.bytes;
}

TEST_F(GodRecordsTest, ScriptFilesTakeTheirIdsFromTheBlob) {
    GodBytes badKind = Script("blob task id=0x66\nstop\n");
    // The blob stays as it was assembled except for this one byte, so its kind is the one reason
    // why its id 0x66 is not taken.
    badKind[3] = 5;
    struct Case {
        int type;
        GodBytes body;
        // 0xFFFFFFFF stands for a file that took no id from its blob.
        std::uint32_t expected;
    } cases[] = {
        {10, Script("blob class id=0xAABBCCDD\nstate 0\n"), 0xAABBCCDD},
        {12, Script("blob task id=0x01020304\nstop\n"), 0x01020304},
        {13, Script("blob performance id=0x1234\nstop\n"), 0x1234},
        {14, Script("blob performance id=0x55\nstop\n"), 0xFFFFFFFF},  // kept without registration
        {11, badKind, 0xFFFFFFFF},                                        // not a script blob kind
        {10, GodBytes{1, 2, 3}, 0xFFFFFFFF},                              // too short for a blob header
    };
    int n = 0;
    for (const Case& c : cases) {
        // The second part counts the cases from 1, which is how the class file of the first case
        // is found again below as {0x5C, 1}.
        GodID id{0x5C, static_cast<std::uint32_t>(++n)};
        auto* file = static_cast<GodScriptFile*>(GodAssetRequest(id, c.type, nullptr, nullptr, nullptr));
        Deliver({GodRecordTree(id, c.body)});
        EXPECT_EQ(file->GetType(), c.type);
        EXPECT_EQ(file->fileId, c.expected) << "case " << n;
        // The size is kept even where no id was taken, down to the body of 3 bytes.
        EXPECT_EQ(file->size, c.body.size());
    }
    GodAsset* classFile = GodAssetFind(GodID{0x5C, 1});
    EXPECT_EQ(GodScriptFileBindTrigger(classFile, nullptr, nullptr), 1) << "the file stays loaded";
}

TEST_F(GodRecordsTest, MapsBecomeCurrentAndCountALoadStep) {
    // One step for each of the four maps delivered below: two scene maps, one performance map and
    // one hit and death map.
    PendingLoadSteps = 4;
    GodID scene1 = GodKey("Scene+1");
    GodID scene2 = GodKey("Scene+2");
    auto* first = static_cast<GodSceneMap*>(GodAssetRequest(scene1, 24, nullptr, nullptr, nullptr));
    auto* second = static_cast<GodSceneMap*>(GodAssetRequest(scene2, 24, nullptr, nullptr, nullptr));
    GodAssetRequest(GodKey("Perf"), 16, nullptr, nullptr, nullptr);
    GodAssetRequest(GodKey("HitDeath"), 18, nullptr, nullptr, nullptr);
    // The last two have empty bodies and still become current and count their step.
    Deliver({GodRecordTree(scene1, GodBytes(8, 0)), GodRecordTree(scene2, GodBytes(8, 0)),
             GodRecordTree(GodKey("Perf"), {}), GodRecordTree(GodKey("HitDeath"), {})});
    EXPECT_EQ(PendingLoadSteps, 0);
    // Both scene maps were read, and the one delivered last is current. The first keeps its own
    // map all the same.
    EXPECT_EQ(CurrentSceneMap(), second->map);
    ASSERT_NE(first->map, nullptr);
    EXPECT_NE(CurrentPerformanceMap(), nullptr);
    EXPECT_NE(CurrentHitDeathMap(), nullptr);
    // The class keeps the base's answer of 0, so the type cannot be read back from the record. The
    // casts above rest on the 24 that was requested.
    EXPECT_EQ(first->GetType(), 0);

    // Releasing the first clears the current scene map, though the second's was current.
    GodAssetRelease(scene1);
    EXPECT_EQ(CurrentSceneMap(), nullptr);
    GodAssetRelease(GodKey("Perf"));
    EXPECT_EQ(CurrentPerformanceMap(), nullptr);
}

TEST_F(GodRecordsTest, PerformanceListRequestsItsDefinitions) {
    PendingLoadSteps = 2;
    GodID list = GodKey("Performances");
    GodAssetRequest(list, 17, nullptr, nullptr, nullptr);
    GodID empty = GodKey("Performances+None");
    GodAssetRequest(empty, 17, nullptr, nullptr, nullptr);
    Deliver({GodRecordTree(list, GodBodies::PerformanceList({GodKey("P+1"), GodKey("P+2")})),
             GodRecordTree(empty, GodBodies::PerformanceList({}))});
    EXPECT_EQ(PendingLoadSteps, 0) << "each list counts a step, the empty one too";
    // The ids in a list are asked for as type 13, the code the script test above uses for a
    // performance blob.
    EXPECT_EQ(GodAssetFindPending(GodKey("P+1"))->GetType(), 13);
    EXPECT_NE(GodAssetFindPending(GodKey("P+2")), nullptr);

    // A count larger than the body requests only what is there.
    GodID greedy = GodKey("Performances+Greedy");
    GodAssetRequest(greedy, 17, nullptr, nullptr, nullptr);
    // The body claims 500 ids and holds one. The reading has to stop at the end of the body, not
    // at the count, or it would run into whatever follows.
    Deliver({GodRecordTree(greedy, GodBody().U32(500).Id(GodKey("P+3")))});
    EXPECT_NE(GodAssetFindPending(GodKey("P+3")), nullptr);
}

TEST_F(GodRecordsTest, AnimationBankHandsItsStreamOver) {
    GodID id = GodKey("Anims");
    auto* bank = static_cast<GodAnimBank*>(GodAssetRequest(id, GodAnimBank::kType, nullptr, nullptr, nullptr));
    // A second record follows the 64 bytes, so the stream does not simply end where the bank's
    // body does.
    Deliver({GodRecordTree(id, GodBytes(64, 0xAB)), GodRecords::Value(GodKey("After"), 1)});
    EXPECT_EQ(GodAssetFind(id), bank);
    // The record itself stays loaded although nothing came of its data, so users of a loaded bank
    // record have to expect a null bank.
    EXPECT_EQ(bank->bank, nullptr) << "64 bytes that are no bank parse to none";
}

}  // namespace

// What arrives from the database later: the named objects that stand for a
// trigger (kind 1) or a spline path (kind 0x80), addressed lists that reach
// a named trigger's AI object, and filter lists sorted once every value is in.

#include "levelobjects/level_object_fixture.h"

#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "god/god_named_object.h"
#include "godwriter/god_records.h"
#include "levelobjects/paths/spline_path.h"
#include "levelobjects/trigger/trigger.h"
#include "script/objects/filter_list.h"
#include "script/objects/script_action_queue.h"
#include "script/messaging/tavimessman.h"
#include "support/framework_fixture.h"

namespace {

void Deliver(const std::vector<GodRecordTree>& records) {
    const GodBytes bytes = GodWriteRecords(records);
    GodMemoryStream stream(bytes.data(), bytes.size());
    GodRecordHeader header;
    while (GodReadRecordHeader(stream, &header))
        if (!GodAssetReadRecords(stream, header)) break;
}

GodNamedObject* Named(GodID id) {
    GodAsset* asset = GodAssetFind(id);
    return asset && asset->GetType() == GodNamedObject::kType ? static_cast<GodNamedObject*>(asset) : nullptr;
}

class NamedObjectsTest : public LevelObjectTest {};

TEST_F(NamedObjectsTest, NamesStandForTriggersAndSplinePathsAndAddressedListsReachThem) {
    LevelObjectWriter a("Trigger", Id(1));
    auto* target = CreateAs<Trigger>(a.At(0, 0, 0).TriggerId(0, {0x60, 1}));
    LevelObjectWriter b("Trigger", Id(2));
    auto* sender = CreateAs<Trigger>(b.At(0, 0, 0).TriggerU32(16, 1).TriggerId(17, {0x60, 1}).MessageList(2, {{kMsgAIEnter, 4}}));
    auto* path = CreateAs<SplinePath>(LevelObjectWriter("SplinePath", Id(3)).OwnId(0, {0x60, 2}));
    ASSERT_TRUE(target && sender && path);
    Deliver({GodRecords::Ref({0x60, 1}, {0x61, 1}), GodRecords::Ref({0x60, 2}, {0x61, 2})});
    ASSERT_NE(Named({0x60, 1}), nullptr);
    EXPECT_EQ(Named({0x60, 1})->flags, GodNamedObject::kOwnPlace) << "kind 1: a trigger";
    EXPECT_EQ(Named({0x60, 1})->GetPosition(), &target->Position());
    EXPECT_EQ(Named({0x60, 2})->flags, GodNamedObject::kLevelObject) << "kind 0x80: a spline path";
    EXPECT_EQ(SplinePath::FromNamedObject({0x60, 2}), path);
    // A named trigger without an AI object gets nothing; with one, the list.
    KindEntity* soldier = KindEntity::Create(0x22);
    sender->OnEnter(soldier);
    EXPECT_EQ(ScriptActionQueue::QueuedCount(), 0);
    target->CreateAIObject(Trigger::kNoScript, Trigger::kNoScript);
    ASSERT_NE(target->GetAIObject(), nullptr);
    sender->OnEnter(soldier);
    ASSERT_EQ(ScriptActionQueue::QueuedCount(), 1);
    const ScriptMessage* message = tavimessman::ResolveMessage(ScriptActionQueue::Head()->message);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->target, target->AIObjectHandle());
    EXPECT_EQ(message->triggerSlot, sender->ProximitySlot());
    // A name standing for something else is no target.
    Named({0x60, 1})->flags = 0x10;
    Delivered();
    sender->OnEnter(soldier);
    EXPECT_EQ(ScriptActionQueue::QueuedCount(), 0);
    // Once the trigger is gone its name stands for nothing.
    Named({0x60, 1})->flags = GodNamedObject::kOwnPlace;
    Replay(CommandStreamWriter().DeleteInstance(Id(1)));
    EXPECT_EQ(Named({0x60, 1})->flags, 0u);
    EXPECT_EQ(Named({0x60, 1})->placeObject, nullptr);
}

TEST_F(NamedObjectsTest, AFilterListIsSortedOnceItsValuesArrive) {
    LevelObjectWriter w("Trigger", Id(1));
    auto* t = CreateAs<Trigger>(w.FilterList({{{0x70, 1}, {0x70, 2}}, {{0x70, 3}, {0x70, 4}}, {{0x70, 3}, {0x70, 5}}}));
    ASSERT_NE(t, nullptr);
    Deliver({GodRecords::Value({0x70, 1}, 5), GodRecords::Value({0x70, 2}, 9), GodRecords::Value({0x70, 3}, 2),
             GodRecords::Value({0x70, 4}, 0x1234)});
    const std::uint8_t* list = t->FilterList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(FilterListGroup(list, 0), 5) << "not sorted until every value is in";
    Deliver({GodRecords::Value({0x70, 5}, 7)});
    const std::pair<int, int> sorted[] = {{2, 7}, {2, 0x1234}, {5, 9}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(FilterListGroup(list, i), sorted[i].first) << i;
        EXPECT_EQ(FilterListMember(list, i), sorted[i].second) << i;
    }
}

TEST_F(NamedObjectsTest, ATriggerThatGoesBeforeItsRecordsArriveIsNotCalledBack) {
    LevelObjectWriter w("Trigger", Id(1));
    ASSERT_NE(Create(w.TriggerId(0, {0x62, 1}).FilterList({{{0x71, 1}, {0x71, 2}}})), nullptr);
    ASSERT_NE(GodAssetFindRequest(GodID{0x71, 1}), nullptr);
    Replay(CommandStreamWriter().DeleteInstance(Id(1)));
    EXPECT_EQ(GodAssetFindRequest(GodID{0x71, 1}), nullptr);
    EXPECT_EQ(GodAssetFindRequest(GodID{0x62, 1}), nullptr);
    // The records arriving now find nobody waiting (under the sanitizers a
    // call into the gone trigger would be caught).
    Deliver({GodRecords::Value({0x71, 1}, 5), GodRecords::Ref({0x62, 1}, {0x61, 1})});
}

}  // namespace

// The trigger base: its volume, the lists it posts by the kind of entity
// that enters or leaves, addressed posting, filter lists, view tests, moves
// by script, its script identity across a restart, and level data that
// asks for more than the pools hold.

#include "levelobjects/level_object_fixture.h"

#include "framework/flow_events.h"
#include "framework/instance_registry.h"
#include "levelobjects/trigger/trigger.h"
#include "world/proximity/proximity.h"
#include "script/objects/filter_list.h"
#include "script/image/script_blobs.h"
#include "script/image/script_resources.h"
#include "scriptasm/script_assembler.h"
#include "script/messaging/tavimessman.h"
#include "support/framework_fixture.h"
#include "world/proximity/trigger_ref.h"

#include <cmath>

namespace {

// Tests describe a trigger as level data with a LevelObjectWriter, create it through Make and read
// its posts with Delivered(). Each Delivered() comparison expects only what was posted since the
// call before, so reading it is also what clears the record for the next step.
class TriggerTest : public LevelObjectTest {
protected:
    // A box trigger of sizes (a, b, c) at the origin.
    LevelObjectWriter Box(std::uint32_t n, float a = 1.0f, float b = 2.0f, float c = 3.0f) {
        // Volume kind 2 is the box. The three sizes are half extents: with 1, 2, 3 the point
        // (0.99, 1.99, 2.99) is inside, so the box spans 2, 4 and 6 units.
        LevelObjectWriter w("Trigger", Id(n));
        w.At(0, 0, 0).Volume(2, a, b, c);
        return w;
    }
    // The answer is null when the object could not be created, so tests assert on it before they
    // use it.
    Trigger* Make(const LevelObjectWriter& w) { return CreateAs<Trigger>(w); }
};

TEST_F(TriggerTest, VolumesHoldPointsStrictlyInside) {
    Trigger* box = Make(Box(1));
    LevelObjectWriter s("Trigger", Id(2));
    Trigger* sphere = Make(s.At(10, 0, 0).Volume(0, 5, 0, 0));
    LevelObjectWriter c("Trigger", Id(3));
    // Kind 1 takes a radius and a half height. With 4 and 2 at y = 100, y = 101.9 is inside and
    // 102 is not, and (3, 100, 3) is outside because its distance from the axis is about 4.24.
    Trigger* cylinder = Make(c.At(0, 100, 0).Volume(1, 4, 2, 0));
    LevelObjectWriter o("Trigger", Id(4));
    // A volume kind outside the known shapes holds no point, not even its own centre, however
    // large its sizes are.
    Trigger* odd = Make(o.At(0, 0, 0).Volume(7, 50, 50, 50));
    LevelObjectWriter u("Trigger", Id(5));
    // Without At the trigger has no place in the world, so it must not act as if it stood at the
    // origin.
    Trigger* unplaced = Make(u.Volume(2, 50, 50, 50));
    ASSERT_TRUE(box && sphere && cylinder && odd && unplaced);
    struct Case {
        Trigger* trigger;
        RwV3d point;
        bool inside;
    } cases[] = {
        {box, {0.99f, 1.99f, 2.99f}, true},  {box, {1.0f, 0, 0}, false},    {box, {0, -2.0f, 0}, false},
        {box, {0, 0, 3.0f}, false},           {box, {-0.5f, 1.5f, -2.5f}, true},
        {sphere, {14.9f, 0, 0}, true},        {sphere, {15.0f, 0, 0}, false}, {sphere, {10, 0, -5.0f}, false},
        {cylinder, {3.9f, 101.9f, 0}, true},  {cylinder, {3, 100, 3}, false}, {cylinder, {0, 102.0f, 0}, false},
        {odd, {0, 0, 0}, false},              {unplaced, {0, 0, 0}, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.trigger->Contains(k.point), k.inside)
            << "slot " << k.trigger->ProximitySlot() << " at " << k.point.x << "," << k.point.y << "," << k.point.z;
    // Random points of the box use half its sizes.
    for (int i = 0; i < 200; ++i) {
        RwV3d p;
        ASSERT_TRUE(box->RandomPointInVolume(&p));
        // The limits are 1/2, 2/2 and 3/2, while Contains accepts points up to 1, 2 and 3. A
        // random point therefore stays in the inner eighth of the volume.
        EXPECT_LE(std::fabs(p.x), 0.5f);
        EXPECT_LE(std::fabs(p.y), 1.0f);
        EXPECT_LE(std::fabs(p.z), 1.5f);
    }
    // A null output pointer is answered with false instead of being written through.
    EXPECT_FALSE(box->RandomPointInVolume(nullptr));
}

TEST_F(TriggerTest, ListsArePostedByTheKindOfEntity) {
    // Every list carries its own parameter, 10 to 16, so a delivered line names the list it came
    // from and not just the message.
    LevelObjectWriter w = Box(1);
    w.MessageList(0, {{kMsgEnter, 10}})
        .MessageList(1, {{kMsgLeave, 11}})
        .MessageList(2, {{kMsgAIEnter, 12}})
        .MessageList(3, {{kMsgAILeave, 13}})
        .MessageList(4, {{kMsgOther, 14}})
        .MessageList(5, {{kMsgEnded, 15}})
        .MessageList(6, {{kMsgUse, 16}});
    Trigger* t = Make(w);
    ASSERT_NE(t, nullptr);
    KindEntity* player = KindEntity::Create(0x11);
    KindEntity* soldierDriver = KindEntity::Create(0x22);
    // A null text means that nothing may be posted for that step. The kind word picks the pair of
    // lists, and for 0x40001 the driver decides: with the player driving nothing is posted, with a
    // soldier driving the AI lists are.
    struct Case {
        std::uint32_t kind;
        GameEntity* driver;
        const char* enter;
        const char* leave;
    } cases[] = {
        {0x11, nullptr, "Enter(10)->all", "Leave(11)->all"},
        {0x22, nullptr, "AIEnter(12)->all", "AILeave(13)->all"},           // soldier
        {0x20002, nullptr, "AIEnter(12)->all", "AILeave(13)->all"},        // dog
        {0x40001, player, nullptr, nullptr},                               // tank the player drives
        {0x40001, soldierDriver, "AIEnter(12)->all", "AILeave(13)->all"},  // tank a soldier drives
        {0x81, nullptr, "AIEnter(12)->all", "AILeave(13)->all"},           // empty vehicle
        {0x104, nullptr, "Other(14)->all", nullptr},                       // animated background
        {0x200004, nullptr, "Other(14)->all", nullptr},                    // puppet
        {0x100004, nullptr, nullptr, nullptr},                             // camera
    };
    for (const Case& k : cases) {
        KindEntity* e = KindEntity::Create(k.kind);
        ASSERT_NE(e, nullptr);
        e->m_driver = k.driver;
        t->OnEnter(e);
        t->OnLeave(e);
        // The enter text goes in first because Delivered() keeps the order of posting, and the
        // comparison checks that order too.
        std::vector<std::string> expected;
        if (k.enter) expected.push_back(k.enter);
        if (k.leave) expected.push_back(k.leave);
        EXPECT_EQ(Delivered(), expected) << "kind " << std::hex << k.kind;
    }
    t->OnProximityEvent(player);
    t->OnProximityEvent(soldierDriver);
    t->OnEntityEvent();
    // Two proximity events give a single Use line, so one of the two entities does not fire list
    // 6. The entity event then posts list 5.
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"Use(16)->all", "Ended(15)->all"}));
}

TEST_F(TriggerTest, OnlyListsThatProximityFiresPutATriggerInTheGrid) {
    LevelObjectWriter w = Box(1);
    Trigger* endedOnly = Make(w.MessageList(5, {{kMsgEnded, 3}}));
    ASSERT_NE(endedOnly, nullptr);
    // List 5 is posted by OnEntityEvent and not by proximity, so a trigger with nothing else can
    // stay out of the grid.
    EXPECT_EQ(ProximityTriggerNeedsGrid(endedOnly), 0);
    endedOnly->OnEntityEvent();
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"Ended(3)->all"})) << "it still posts when its entity ends";
    LevelObjectWriter u = Box(2);
    EXPECT_EQ(ProximityTriggerNeedsGrid(Make(u.MessageList(6, {{kMsgUse, 1}}))), 1);
    // Emptying its only list gives the table back.
    LevelObjectWriter again = Box(3);
    // The second MessageList for slot 0 is empty and replaces the first. As no other list is left,
    // the whole table is released and MessageLists() answers null.
    Trigger* t = Make(again.MessageList(0, {{kMsgEnter, 1}}).MessageList(0, {}));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->MessageLists(), nullptr);
}

TEST_F(TriggerTest, ListsEndAtUnknownMessagesAndAtFiveEntries) {
    LevelObjectWriter w = Box(1);
    // The unknown message ends the list instead of being skipped: the valid kMsgOther after it is
    // lost as well, and only parameters 1 and 2 are delivered.
    w.MessageList(0, {{kMsgEnter, 1}, {kMsgLeave, 2}, {kMsgUnknown, 3}, {kMsgOther, 4}});
    w.MessageList(1, {{kMsgEnter, 1}, {kMsgEnter, 2}, {kMsgEnter, 3}, {kMsgEnter, 4}, {kMsgEnter, 5}, {kMsgEnter, 6}});
    // A count beyond what the payload holds reads only what is there.
    w.Trigger(20, MessageListPayload({{kMsgAIEnter, 7}}, 1000));
    // Lists are parsed while the trigger is created, so the capture has to be in place before
    // Make.
    LogCapture log;
    Trigger* t = Make(w);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(log.Contains("claims 1000 entries but holds 1"));
    KindEntity* player = KindEntity::Create(0x11);
    t->OnEnter(player);
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"Enter(1)->all", "Leave(2)->all"}));
    t->OnLeave(player);
    EXPECT_EQ(Delivered().size(), 5u) << "a sixth entry is not read";
    t->OnEnter(KindEntity::Create(0x22));
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"AIEnter(7)->all"}));
}

TEST_F(TriggerTest, AddressedListsGoToTheirTargetOrNowhere) {
    LoggingAIObject soldierAI("soldier");
    KindEntity* withAI = KindEntity::Create(0x22, &soldierAI);
    KindEntity* withoutAI = KindEntity::Create(0x22);
    // Addressed without a named target: to the entering entity.
    LevelObjectWriter w = Box(1);
    // Parameter 16 makes the posts addressed. With no target named in parameter 17, the receiver
    // is the AI object of the entity that enters.
    Trigger* t = Make(w.TriggerU32(16, 1).MessageList(2, {{kMsgAIEnter, 5}}));
    ASSERT_NE(t, nullptr);
    t->OnEnter(withAI);
    // This entity has no AI object to receive the message. The post is dropped and does not fall
    // back to every registration, so two entries give one line.
    t->OnEnter(withoutAI);
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"AIEnter(5)->soldier"}));
    // Not addressed: to every registration, whoever enters.
    LevelObjectWriter plain = Box(2);
    Trigger* p = Make(plain.MessageList(2, {{kMsgAIEnter, 6}}));
    p->OnEnter(withoutAI);
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"AIEnter(6)->all"}));
    // A named target that is not in the database posts nothing.
    LevelObjectWriter named = Box(3);
    Trigger* n = Make(named.TriggerU32(16, 1).TriggerId(17, {0x77, 0x1}).MessageList(2, {{kMsgAIEnter, 7}}));
    // The entity has an AI object, yet it gets nothing: a named target that cannot be found does
    // not fall back to whoever entered.
    n->OnEnter(withAI);
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(TriggerTest, FilterListsAreBoundedByTheirPayloadAndThePool) {
    LevelObjectWriter w = Box(1);
    // The payload claims 300 entries but holds two pairs, and the list is made with the two.
    w.Trigger(15, FilterListPayload({{{1, 1}, {1, 2}}, {{1, 3}, {1, 4}}}, 300));
    Trigger* t = Make(w);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->FilterList(), nullptr);
    EXPECT_EQ(FilterListCount(t->FilterList()), 2) << "only the pairs the payload holds";
    EXPECT_EQ(FilterListGroup(t->FilterList(), 0), 0xFF) << "entries wait for their values";
    // More entries than any filter block holds: no list.
    std::vector<CmdFilterEntry> many(12, CmdFilterEntry{{1, 1}, {1, 2}});
    LevelObjectWriter big = Box(2);
    LogCapture log;
    // A list too large for the filter pool costs the trigger only its filter. The trigger itself
    // is still created, and the log line is the sign of the loss.
    Trigger* b = Make(big.FilterList(many));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->FilterList(), nullptr);
    EXPECT_TRUE(log.Contains("no filter list of 12 entries"));
}

TEST_F(TriggerTest, ViewTestsFollowTheHalfAngles) {
    LevelObjectWriter w = Box(1);
    // Parameters 7 and 8 are full angles in degrees, and the cosine of half of each is kept: 90
    // gives cos 45, about 0.707, and 360 gives cos 180 = -1, which puts no limit on the vertical
    // side. Parameter 5 switches on the facing test.
    Trigger* t = Make(w.TriggerU32(5, 1).TriggerFloat(7, 90.0f).TriggerFloat(8, 360.0f));
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->FacingCosH(), std::cos(3.14159265f / 4.0f), 1e-6f);
    EXPECT_NEAR(t->FacingCosV(), -1.0f, 1e-6f);
    RwMatrix view;
    RwMatrixSetIdentity(&view);
    EXPECT_EQ(t->IsViewAlongFacing(&view), 1) << "looking along the trigger's facing";
    // The z part is the cosine against the facing: 0.714 is above 0.707 and passes, while 0.643 in
    // the next view is below it and fails.
    view.at = RwV3d{0.7f, 0.0f, 0.714f};  // about 44 degrees off
    EXPECT_EQ(t->IsViewAlongFacing(&view), 1);
    view.at = RwV3d{0.766f, 0.0f, 0.643f};  // about 50 degrees off
    EXPECT_EQ(t->IsViewAlongFacing(&view), 0);
    // The same view has just failed the facing test, so the 1 comes from the unset flag: a test
    // that is switched off lets every view through.
    EXPECT_EQ(t->IsInViewCone(&view), 1) << "its flag is clear";
    LevelObjectWriter z = Box(2);
    // An angle of 0 keeps a cosine of 1, so only a view straight at the trigger passes. Turning
    // the camera by under 6 degrees gives 0.995, which is already too little.
    Trigger* exact = Make(z.TriggerU32(6, 1).TriggerFloat(7, 0.0f).TriggerFloat(8, 360.0f));
    ASSERT_NE(exact, nullptr);
    EXPECT_FLOAT_EQ(exact->FacingCosH(), 1.0f);
    RwMatrix camera;
    RwMatrixSetIdentity(&camera);
    camera.pos = RwV3d{0, 0, -500};
    EXPECT_EQ(exact->IsInViewCone(&camera), 1) << "the trigger's centre dead ahead";
    camera.at = RwV3d{0.1f, 0.0f, 0.995f};
    EXPECT_EQ(exact->IsInViewCone(&camera), 0);
}

TEST_F(TriggerTest, ActionIconMovesAndRestartRestoreLevelData) {
    LevelObjectWriter w = Box(1);
    Trigger* t = Make(w.TriggerU32(9, 3));
    ASSERT_NE(t, nullptr);
    // The level's icon 3 is stored in both halves of the byte. SetActionIcon changes the low half,
    // giving 0x35, and the untouched high half is what the restart restores from.
    EXPECT_EQ(t->ActionIcon(), 0x33);
    t->SetActionIcon(5);
    EXPECT_EQ(t->ActionIcon(), 0x35);
    t->SetPosition(10, 0, 0);
    // Only the first move may save the old place. If the second one saved again, the restart would
    // bring the trigger back to x = 10 instead of 0.
    t->SetPosition(20, 0, 0);
    EXPECT_TRUE(t->HasFlag(Trigger::eFlagMoved));
    EXPECT_FLOAT_EQ(t->Position().x, 20.0f);
    t->SetFlag(Trigger::eFlagNoProximity, true);
    SendFlow(eFlowRestartSystemBegin);
    EXPECT_EQ(t->ActionIcon(), 0x33);
    EXPECT_FLOAT_EQ(t->Position().x, 0.0f) << "two moves and one restore: back to the level's place";
    EXPECT_FALSE(t->HasFlag(Trigger::eFlagMoved | Trigger::eFlagNoProximity));
    EXPECT_EQ(MovedTriggerFind(t->ProximitySlot()), nullptr) << "its record went back";
}

TEST_F(TriggerTest, WithTheMovedPoolEmptyAMoveHasNoWayBack) {
    std::vector<Trigger*> movers;
    // The first move of a trigger takes one record, so this many moved triggers use up the pool.
    // Ids from 100 keep clear of Id(1) below.
    for (std::uint32_t i = 0; i < kMovedTriggers; ++i) {
        movers.push_back(Make(Box(100 + i)));
        ASSERT_NE(movers.back(), nullptr);
        movers.back()->SetPosition(1, 1, 1);
    }
    Trigger* t = Make(Box(1));
    LogCapture log;
    t->SetPosition(50, 0, 0);
    EXPECT_TRUE(log.Contains("no moved-trigger record is free"));
    EXPECT_FLOAT_EQ(t->Position().x, 50.0f);
    // The move itself still happens, but the flag stays clear. That is how RestorePosition knows
    // there is no saved place and leaves the trigger at 50.
    EXPECT_FALSE(t->HasFlag(Trigger::eFlagMoved));
    t->RestorePosition();
    EXPECT_FLOAT_EQ(t->Position().x, 50.0f) << "nothing to go back to";
    // Triggers that did get a record are not affected by the shortage and still return to the
    // origin.
    movers[0]->RestorePosition();
    EXPECT_FLOAT_EQ(movers[0]->Position().x, 0.0f);
}

TEST_F(TriggerTest, ExhaustedListPoolsSkipListsWithALogLine) {
    // Each trigger with one list takes one set and one list: 400 of each.
    for (std::uint32_t i = 0; i < kProximityMessageLists; ++i) {
        LevelObjectWriter w = Box(1000 + i);
        ASSERT_NE(Make(w.MessageList(0, {{kMsgEnter, 1}})), nullptr);
    }
    LogCapture log;
    LevelObjectWriter w = Box(1);
    Trigger* t = Make(w.MessageList(0, {{kMsgEnter, 1}}));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(log.Contains("no message list set is free"));
    // Asking for a list of a trigger without a set answers null, so callers need not check for the
    // set first.
    EXPECT_EQ(t->MessageListAt(0), nullptr);
}

TEST_F(TriggerTest, WithTheListPoolEmptyFurtherListsAreSkipped) {
    // 57 triggers with seven lists take 57 sets but 399 lists. This leaves one list and many sets,
    // so here the list pool runs out first.
    for (std::uint32_t i = 0; i < 57; ++i) {
        LevelObjectWriter w = Box(1000 + i);
        for (int slot = 0; slot < 7; ++slot) w.MessageList(slot, {{kMsgEnter, slot}});
        ASSERT_NE(Make(w), nullptr);
    }
    LogCapture log;
    LevelObjectWriter w = Box(1);
    Trigger* t = Make(w.MessageList(0, {{kMsgEnter, 1}}).MessageList(1, {{kMsgLeave, 2}}));
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->MessageListAt(0), nullptr) << "the 400th list";
    // Creation goes on after the failed list, so a trigger can end up with some of its lists and
    // not the others.
    EXPECT_EQ(t->MessageListAt(1), nullptr);
    EXPECT_TRUE(log.Contains("no message list is free"));
}

TEST_F(TriggerTest, PayloadsShorterThanTheirKindAreSkipped) {
    LevelObjectWriter w = Box(1);
    // Records are whole words: an empty word, ids and vectors one word short.
    Trigger* t = Make(w.Trigger(2, {})
                          .Trigger(17, CmdBytes(4, 1))
                          .Trigger(0, CmdBytes(4, 1))
                          .Trigger(18, {})
                          .TriggerU32(35, 1)
                          .Trigger(39, CmdBytes(8, 1)));
    ASSERT_NE(t, nullptr);
    // The override itself exists, so an offset of 0 below shows that the two-word vector was
    // dropped whole instead of being half read.
    ASSERT_NE(t->BoundsOverride(), nullptr);
    EXPECT_FLOAT_EQ(t->BoundsOverride()->centreOffset.x, 0.0f);
    EXPECT_FLOAT_EQ(t->Dim(0), 1.0f) << "the box's size stands";
    EXPECT_TRUE(t->TargetId().IsNone());
    EXPECT_TRUE(t->NameId().IsNone());
    EXPECT_EQ(t->MessageLists(), nullptr);
}

TEST_F(TriggerTest, ReferencesAreEmptiedWhenTheTriggerGoes) {
    Trigger* t = Make(Box(1));
    ASSERT_NE(t, nullptr);
    TriggerRef a, b;
    a.Set(t);
    b.Set(t);
    a.Set(t);
    // New references are linked at the front, which gives b, then a. Setting a again to the
    // trigger it already holds leaves it in place; linking it anew would put it first.
    EXPECT_EQ(t->FirstRef(), &b);
    EXPECT_EQ(b.Next(), &a);
    b.Clear();
    EXPECT_EQ(t->FirstRef(), &a);
    // b is linked again so that deleting the trigger has two references to empty, not just the
    // head of the chain.
    b.Set(t);
    Replay(CommandStreamWriter().DeleteInstance(Id(1)));
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(b.Get(), nullptr);
}

TEST_F(TriggerTest, AFullInstanceBlockCreatesNothing) {
    FreeInstanceBlocks();
    // A block of 64 bytes is too small for a Trigger, which forces creation to fail for want of
    // room.
    ASSERT_TRUE(PreallocateInstanceBlock(64));
    LogCapture log;
    EXPECT_EQ(Make(Box(1)), nullptr);
    EXPECT_TRUE(log.Contains("no room left in the instance block for a Trigger"));
    Replay(CommandStreamWriter().CreateInstance(false, LevelObjectWriter("NoSuchClass", Id(2)).Bytes()));
    // Neither the creation without room nor the unknown class may leave an entry behind in the
    // registry.
    EXPECT_EQ(InstanceRegistryCount(), 0);
}

}  // namespace

namespace {

// A trigger's script identity: made when the game starts, given up at the
// restart's begin and made again, with the class its machine ran, at its end.
TEST_F(TriggerTest, TheScriptIdentityLivesFromTheGameStartAndAcrossARestart) {
    scriptasm::Output out;
    std::string error;
    ASSERT_TRUE(scriptasm::Assemble("blob class id=0x200\nstate 0\n  entry start\nstart:\n  stop\n", out, error)) << error;
    std::vector<std::uint8_t> block(out.bytes);
    ScriptBlob blob;
    ASSERT_TRUE(RelocateScriptBlob(blob, block.data(), static_cast<std::uint32_t>(block.size()), "test class"));
    // The class must be registered before the game starts, since the trigger's state machine is
    // made from it at that moment.
    ASSERT_NE(RegisterScriptClass(&blob), nullptr);
    Trigger* t = Make(Box(1));
    ASSERT_NE(t, nullptr);
    // This only stores the class id. The AI object and its state machine are made by the start
    // event.
    Trigger::SetScriptClass(t, 0x200);
    EXPECT_EQ(t->GetAIObject(), nullptr) << "nothing before the game starts";
    SendFlow(eFlowStartGame);
    ASSERT_NE(t->GetAIObject(), nullptr);
    EXPECT_NE(t->GetAIObject()->GetStateMachine(), nullptr);
    EXPECT_TRUE(t->HasFlag(Trigger::eFlagGameStarted));
    const ObjectHandle first = t->AIObjectHandle();
    SendFlow(eFlowRestartSystemBegin);
    EXPECT_EQ(t->GetAIObject(), nullptr);
    // The id outlives the object that ran it. Without it the restart's end could make a new object
    // but not give it its machine.
    EXPECT_EQ(t->ScriptClassId(), 0x200);
    SendFlow(eFlowRestartSystemEnd);
    ASSERT_NE(t->GetAIObject(), nullptr);
    // The new object gets a new handle, so a handle kept from before the restart cannot be
    // mistaken for it.
    EXPECT_NE(t->AIObjectHandle(), first);
    EXPECT_NE(t->GetAIObject()->GetStateMachine(), nullptr);
    // The trigger goes first because its machine runs this class. The class is then unregistered,
    // and the blob is released last.
    Replay(CommandStreamWriter().DeleteInstance(Id(1)));
    UnregisterScriptBlob(&blob);
    ReleaseScriptBlob(blob);
}

}  // namespace

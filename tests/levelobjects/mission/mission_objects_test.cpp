// The mission's level objects: the objective list (slots, display order,
// numbers, the messages that activate and fail objectives and their
// announcement, nag cycles, sub-targets), the help-message queue (one at a
// time, fading, at the front, cleared), and the scripted and mission
// triggers (task hand-outs, the end of the level, confined areas, the
// custom trigger's lists and scenes, the level's script host).

#include "levelobjects/level_object_fixture.h"

#include "god/god_asset_factory.h"
#include "god/god_database.h"
#include "god/god_text.h"
#include "god/god_value.h"
#include "levelobjects/mission/add_task_trigger.h"
#include "levelobjects/zones/confined_area_trigger.h"
#include "levelobjects/trigger/custom_trigger.h"
#include "levelobjects/mission/end_level_trigger.h"
#include "levelobjects/mission/help_message_queue.h"
#include "levelobjects/zones/ladder_trigger.h"
#include "levelobjects/mission/level_script_trigger.h"
#include "levelobjects/level/level_shell.h"
#include "levelobjects/mission/objective_manager.h"
#include "levelobjects/trigger/pas_trigger.h"
#include "levelobjects/trigger/scene_trigger.h"
#include "framework/flow_events.h"
#include "platform/rw/rw_frame.h"
#include "script/image/god_script_file.h"
#include "script/messaging/script_message.h"
#include "script/messaging/tavimessman.h"
#include "world/entity/entity_list.h"
#include "world/proximity/proximity.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// Objectives and screen texts are looked up by id, so the record has to be registered before a
// test uses it.
GodText* Text(GodID id, const char* text) {
    auto* t = static_cast<GodText*>(GodAssetCreate(id, GodText::kType));
    t->SetText(text);
    EXPECT_TRUE(GodAssetRegister(t));
    return t;
}

GodID G(std::uint32_t a, std::uint32_t b) { return GodID{a, b}; }

// Returns nothing because ASSERT needs a void function.
void Value(GodID id, std::uint32_t value) {
    auto* v = static_cast<GodValue*>(GodAssetCreate(id, GodValue::kType));
    ASSERT_NE(v, nullptr);
    v->value = value;
    ASSERT_TRUE(GodAssetRegister(v));
}

// Message indices of the fixture image.
constexpr int kOther = 4;
// Both values must match the index fields of the fixture image, where Other is 4 and Ended is 5.
constexpr int kEnded = 5;

class MissionTest : public LevelObjectTest {
protected:
    void SetUp() override {
        LevelObjectTest::SetUp();
        // Tests change text ids and help timings in the shared display settings, so a copy is kept
        // and written back in TearDown.
        m_display = RecordingShell().Display();
        RecordingShell().log.clear();
        ObjectiveManager::LevelStart();
        HelpMessageQueue::LevelStart();
    }
    void TearDown() override {
        // The two managers stop before the base TearDown, while the message manager that holds the
        // objectives' registrations is still running.
        ObjectiveManager::LevelStop();
        HelpMessageQueue::LevelStop();
        RecordingShell().Display() = m_display;
        RecordingShell().log.clear();
        // The tests own the frames that Place made. Each is taken off its entity before being
        // destroyed, so the entity shutdown that follows meets no pointer to a freed frame.
        for (KindEntity* e : m_placed) {
            RwFrame* f = e->GetRootFrame();
            e->m_rootFrameRef.Set(nullptr);
            if (f) RwFrameDestroy(f);
        }
        LevelObjectTest::TearDown();
    }
    // Broadcasts a message of the fixture image and delivers it.
    void Broadcast(int index) {
        const ScriptCell arg = 0;
        tavimessman::PostMessageByIndex(index, nullptr, nullptr, nullptr, &arg, 1, true, false);
        // Called for its ticking; the returned log is dropped, so a later Delivered does not show
        // this broadcast.
        Delivered();
    }
    // An entity of the kind standing at a point, optionally in an entity list.
    KindEntity* Place(std::uint32_t kind, RwV3d at, AIObject* ai = nullptr, int list = -1) {
        KindEntity* e = KindEntity::Create(kind, ai);
        EXPECT_NE(e, nullptr);
        RwFrame* f = RwFrameCreate();
        e->m_rootFrameRef.Set(f);
        // Replace makes the point absolute instead of adding it to what the frame held.
        RwFrameTranslate(f, &at, rwCOMBINEREPLACE);
        if (list >= 0) GameEntity::AddToList(e, list);
        m_placed.push_back(e);
        return e;
    }
    std::vector<std::string> ShellLog() {
        std::vector<std::string> out;
        // Reading empties the log, so each check sees just the lines since the last one.
        out.swap(RecordingShell().log);
        return out;
    }

    DisplayShellSettings m_display;
    std::vector<KindEntity*> m_placed;
};

// --- Objectives ---

TEST_F(MissionTest, FifteenObjectivesFitAndAFreedSlotsNextGoesLast) {
    for (std::uint32_t i = 1; i <= 16; ++i) Text(G(0x50, i), "objective");
    // Fifteen slots take objectives 1 to 15 as slots 0 to 14, and the sixteenth call finds none
    // free.
    for (std::uint32_t i = 1; i <= 16; ++i) ObjectiveManager::AddObjective(G(0x50, i), 0, 0);
    EXPECT_EQ(ObjectiveManager::GetObjectiveFlags(G(0x50, 16)), 0u) << "the 16th is refused";
    EXPECT_EQ(ObjectiveManager::GetObjectiveCounter(G(0x50, 16)), -1);
    ObjectiveManager::AddObjective(G(0x50, 99), 0, 0);
    EXPECT_EQ(ObjectiveManager::SlotOf(G(0x50, 99)), -1) << "a record not loaded adds nothing";

    // Objective 3 sits in slot 2, in the middle, which lets the checks tell slot order from
    // display order. Removing it twice shows that the second call finds nothing.
    EXPECT_EQ(ObjectiveManager::RemoveObjective(G(0x50, 3)), 1);
    EXPECT_EQ(ObjectiveManager::RemoveObjective(G(0x50, 3)), 0);
    ObjectiveManager::AddObjective(G(0x50, 16), 0, 0);
    EXPECT_EQ(ObjectiveManager::SlotOf(G(0x50, 16)), 2) << "the freed slot";
    int order[15];
    // The display order is now 0, 1, 3 to 14, then 2: slots are reused at once, but a reused slot
    // joins the end of the list.
    ASSERT_EQ(ObjectiveManager::FillHudList(order, 15), 15);
    EXPECT_EQ(order[0], 0);
    EXPECT_EQ(order[2], 3) << "slot 2 left the display order";
    EXPECT_EQ(order[14], 2) << "and came back at its end";
    EXPECT_EQ(ObjectiveManager::GetDisplaySlot(0), -1) << "not shown without a level script trigger";
}

TEST_F(MissionTest, NumbersAreTheLowByteAndMarkedWhenNotZero) {
    Text(G(0x51, 1), "a");
    Text(G(0x51, 2), "b");
    // 0x105 keeps its low byte, 5, and gets the numbered bit 0x20: 0x400 + 0x20 + 0x1 = 0x421. The
    // second number, 0x100, has a low byte of 0, so it counts as no number and the bit stays off.
    ObjectiveManager::AddObjective(G(0x51, 1), 0x400, 0x105);
    ObjectiveManager::AddObjective(G(0x51, 2), 0, 0x100);
    EXPECT_EQ(ObjectiveManager::GetObjectiveCounter(G(0x51, 1)), 5);
    EXPECT_EQ(ObjectiveManager::GetObjectiveFlags(G(0x51, 1)), 0x421u) << "script bits kept, in use, numbered";
    EXPECT_EQ(ObjectiveManager::GetObjectiveCounter(G(0x51, 2)), 0);
    EXPECT_EQ(ObjectiveManager::GetObjectiveFlags(G(0x51, 2)), 0x1u);
    // Setting adds to the bits there (0x1 and 0x10 give 0x11), and clearing 0x4, which was not
    // set, changes nothing.
    ObjectiveManager::SetObjectiveFlags(G(0x51, 2), 0x10);
    ObjectiveManager::ClearObjectiveFlags(G(0x51, 2), 0x4);
    EXPECT_EQ(ObjectiveManager::GetObjectiveFlags(G(0x51, 2)), 0x11u);
    // Two separate fields: 60 is the starting nagTime, while the setter writes nagTime2.
    EXPECT_EQ(ObjectiveManager::Slot(0).nagTime, 60.0f);
    EXPECT_EQ(ObjectiveManager::SetObjectiveNagTimer(G(0x51, 1), 12.5f), 1);
    EXPECT_EQ(ObjectiveManager::Slot(0).nagTime2, 12.5f);
    EXPECT_EQ(ObjectiveManager::SetObjectiveNagTimer(G(0x51, 9), 1.0f), 0);
    ObjectiveManager::SetObjectiveLookaheadDistance(G(0x51, 1), 3.0f);
    // The distance is scaled by 100 and kept squared: (3 * 100) squared is 90000. Compare it with
    // squared distances.
    EXPECT_FLOAT_EQ(ObjectiveManager::Slot(0).lookaheadSq, 90000.0f);
}

TEST_F(MissionTest, ActivationAnnouncesUnlessSilentAndFailingWaitsForIt) {
    RecordingShell().Display().textIds[51] = G(0x52, 51);
    Text(G(0x52, 51), "New objective %s");
    Text(G(0x52, 1), "loud");
    Text(G(0x52, 2), "silent");
    // Objectives are shown once a level script trigger exists, so it is made before the display
    // slot is asked for.
    LevelScriptTrigger* host = CreateAs<LevelScriptTrigger>(LevelObjectWriter("LevelScriptTrigger", Id(1)));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(ObjectiveManager::LevelScriptTrigger(), host);
    EXPECT_EQ(ObjectiveManager::ObjectivesShown(), 1);
    // Both carry the script bit 0x40, but the second adds 0x80, which silences its announcement.
    ObjectiveManager::AddObjective(G(0x52, 1), 0x40, 0);
    ObjectiveManager::AddObjective(G(0x52, 2), 0x40 | 0x80, 0);
    EXPECT_EQ(ObjectiveManager::GetDisplaySlot(0), 0);

    EXPECT_EQ(ObjectiveManager::SetMessage(G(0x52, 1), eObjectiveFail, kEnded), 0) << "fail needs activation";
    EXPECT_EQ(ObjectiveManager::SetActivateMessage(G(0x52, 1), kOther), 1);
    EXPECT_EQ(ObjectiveManager::SetActivateMessage(G(0x52, 1), kOther), 1) << "the second replaces the first";
    EXPECT_EQ(ObjectiveManager::SetActivateMessage(G(0x52, 2), kOther), 1);
    EXPECT_EQ(ObjectiveManager::SetActivateMessage(G(0x52, 9), kOther), 0);
    // One broadcast activates both objectives, adding 0x2 to each: 0x41 becomes 0x43 and 0xC1
    // becomes 0xC3.
    Broadcast(kOther);
    EXPECT_EQ(ObjectiveManager::GetObjectiveFlags(G(0x52, 1)), 0x43u);
    EXPECT_EQ(ObjectiveManager::GetObjectiveFlags(G(0x52, 2)), 0xC3u);
    // A single line proves two things: the silent objective said nothing, and registering the
    // first one twice did not announce it twice. The %s goes to the shell unformatted.
    EXPECT_EQ(ShellLog(), (std::vector<std::string>{"message 0 New objective %s"})) << "once, as data";
    Broadcast(kOther);
    EXPECT_TRUE(ShellLog().empty()) << "an activation registration is spent";

    // A fail message registered once activated, delivered: failed and announced.
    EXPECT_EQ(ObjectiveManager::SetMessage(G(0x52, 1), eObjectiveFail, kEnded), 1);
    Broadcast(kEnded);
    // Failing adds 0x8 and keeps the activated bit: 0x43 becomes 0x4B.
    EXPECT_EQ(ObjectiveManager::GetObjectiveFlags(G(0x52, 1)), 0x4Bu);
    EXPECT_EQ(ShellLog().size(), 1u);
}

TEST_F(MissionTest, AFailMessageBeforeActivationIsIgnoredAndStaysRegistered) {
    Text(G(0x53, 1), "a");
    ObjectiveManager::AddObjective(G(0x53, 1), 0, 0);
    // The activated bit is set by hand because a fail message is refused without it, then cleared
    // again. That gives an objective which has a fail registration but is not active.
    ObjectiveManager::SetObjectiveFlags(G(0x53, 1), 0x2);
    ASSERT_EQ(ObjectiveManager::SetMessage(G(0x53, 1), eObjectiveFail, kEnded), 1);
    ObjectiveManager::ClearObjectiveFlags(G(0x53, 1), 0x2);
    Broadcast(kEnded);
    EXPECT_EQ(ObjectiveManager::GetObjectiveFlags(G(0x53, 1)), 0x1u) << "not failed";
    const int reg = ObjectiveManager::Slot(0).failReg;
    // Checked before use, as kNoRegistration names no entry that could be looked up.
    ASSERT_NE(reg, tavimessman::kNoRegistration);
    EXPECT_NE(tavimessman::GetRegistration(reg)->kind, eRegistrationFree) << "still registered";
    ObjectiveManager::SetObjectiveFlags(G(0x53, 1), 0x2);
    Broadcast(kEnded);
    // The same registration works once the objective is active again: in use 0x1, activated 0x2
    // and failed 0x8 make 0xB.
    EXPECT_EQ(ObjectiveManager::GetObjectiveFlags(G(0x53, 1)), 0xBu);
}

// Clearing the in-use bit frees the slot as removing it does: the next
// objective there is appended once and does not answer the old one's
// registrations.
TEST_F(MissionTest, ClearingTheInUseBitRemovesTheObjective) {
    Text(G(0x54, 1), "a");
    Text(G(0x54, 2), "b");
    Text(G(0x54, 3), "c");
    ObjectiveManager::AddObjective(G(0x54, 1), 0, 0);
    ObjectiveManager::AddObjective(G(0x54, 2), 0, 0);
    // Left pending on purpose: slot 0 is about to change hands, and this registration must go with
    // the old objective.
    ObjectiveManager::SetActivateMessage(G(0x54, 1), kOther);
    ObjectiveManager::ClearObjectiveFlags(G(0x54, 1), 0x1);
    EXPECT_EQ(ObjectiveManager::GetObjectiveFlags(G(0x54, 1)), 0u);
    ObjectiveManager::AddObjective(G(0x54, 3), 0, 0);
    EXPECT_EQ(ObjectiveManager::SlotOf(G(0x54, 3)), 0);
    int order[15];
    // Slot 1 moved up when slot 0 left, and slot 0 was appended once for the new objective. A
    // leftover entry would have made the count 3.
    ASSERT_EQ(ObjectiveManager::FillHudList(order, 15), 2) << "objective 2 is not lost from the display";
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[1], 0);
    Broadcast(kOther);
    EXPECT_EQ(ObjectiveManager::GetObjectiveFlags(G(0x54, 3)), 0x1u) << "no inherited activation";
}

TEST_F(MissionTest, NagTimersRunInTenSecondCycles) {
    Text(G(0x55, 1), "a");
    ObjectiveManager::AddObjective(G(0x55, 1), 0, 0);
    ObjectiveManager::SetNagTimerActive(G(0x55, 1), true);
    EXPECT_FLOAT_EQ(ObjectiveManager::Slot(0).nagCountdown, 10.0f);
    // Tick counts frames at 60 a second: 570 frames are 9.5 seconds, which leaves 0.5 of the ten.
    ObjectiveManager::Tick(570.0f);
    EXPECT_FLOAT_EQ(ObjectiveManager::Slot(0).nagCountdown, 0.5f);
    // One more second takes 0.5 to -0.5, and adding a cycle gives 9.5. The overshoot is carried
    // over rather than lost by restarting at 10.
    ObjectiveManager::Tick(60.0f);
    EXPECT_FLOAT_EQ(ObjectiveManager::Slot(0).nagCountdown, 9.5f);
    ObjectiveManager::SetNagTimerActive(G(0x55, 1), false);
    // Switching the timer off zeroes the countdown, and ticking must not start it again.
    ObjectiveManager::Tick(60.0f);
    EXPECT_EQ(ObjectiveManager::Slot(0).nagCountdown, 0.0f);
}

TEST_F(MissionTest, SubTargetsTakeFreeOrDeadEntriesAndAnswerLivePositions) {
    std::vector<KindEntity*> e;
    // Every entity stands at an x equal to its index, so a returned position tells which one the
    // entry holds.
    for (int i = 0; i < 16; ++i) e.push_back(Place(0x20, RwV3d{static_cast<float>(i), 2.0f, 3.0f}));
    for (int i = 0; i < 15; ++i) EXPECT_EQ(ObjectiveManager::AddSubObjectiveTarget(e[i]), 1);
    EXPECT_EQ(ObjectiveManager::AddSubObjectiveTarget(e[15]), 0) << "the 16th is refused";
    RwV3d p{};
    ASSERT_TRUE(ObjectiveManager::GetSubTargetPosition(4, &p));
    EXPECT_EQ(p.x, 4.0f);
    // Fourteen live entries and one dead one: the entry counts as free again although nobody
    // cleared it.
    e[4]->SetState(eEntityDead);
    EXPECT_FALSE(ObjectiveManager::GetSubTargetPosition(4, &p)) << "dead";
    EXPECT_EQ(ObjectiveManager::AddSubObjectiveTarget(e[15]), 1) << "takes the dead one's entry";
    ASSERT_TRUE(ObjectiveManager::GetSubTargetPosition(4, &p));
    EXPECT_EQ(p.x, 15.0f);
    // Just below, just past and far past the valid entries 0 to 14.
    for (int n : {-1, 15, 200}) EXPECT_FALSE(ObjectiveManager::GetSubTargetPosition(n, &p)) << n;
    ObjectiveManager::ClearSubObjectiveTarget(e[0]);
    EXPECT_FALSE(ObjectiveManager::GetSubTargetPosition(0, &p));
    ObjectiveManager::ClearAllSubObjectiveTargets();
    EXPECT_FALSE(ObjectiveManager::GetSubTargetPosition(1, &p));
}

// --- Help messages ---

class HelpQueueTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        // Short times keep the sums small: a timed message shows for 10 frames and then loses 0.25
        // of its alpha per frame.
        RecordingShell().Display().helpShowFrames = 10.0f;
        RecordingShell().Display().helpFadeFrames = 4.0f;
    }
    static GodID Current() { return HelpMessageQueue::CurrentHelpMessage(); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) HelpMessageQueue::Update(1.0f);
    }
};

TEST_F(HelpQueueTest, AnUntimedMessageStaysUntilKilledThenFadesForTheNext) {
    ASSERT_EQ(HelpMessageQueue::DisplayHelpMessage(G(1, 1), 0, 0), 1);
    // The second argument of DisplayHelpMessage makes a message timed and the third puts it at the
    // front. Both are 0 here, so this one waits its turn.
    ASSERT_EQ(HelpMessageQueue::DisplayHelpMessage(G(1, 2), 0, 0), 1);
    Frames(500);
    EXPECT_EQ(Current(), G(1, 1));
    EXPECT_EQ(HelpMessageQueue::GetCurrent()->alpha, 1.0f);
    HelpMessageQueue::KillHelpMessage(G(1, 9));
    Frames(50);
    EXPECT_EQ(Current(), G(1, 1)) << "killing an id not queued changes nothing";
    HelpMessageQueue::KillHelpMessage(G(1, 1));
    // Two of the four fade frames bring alpha to 0.5 and two more to exactly 0. The message goes
    // when alpha falls below 0, so it takes a fifth frame.
    Frames(2);
    EXPECT_FLOAT_EQ(HelpMessageQueue::GetCurrent()->alpha, 0.5f) << "fading over the fade time";
    Frames(2);
    EXPECT_EQ(Current(), G(1, 1)) << "alpha 0 is not yet below 0";
    Frames(1);
    EXPECT_EQ(Current(), G(1, 2));
    EXPECT_EQ(HelpMessageQueue::QueuedCount(), 1);
}

TEST_F(HelpQueueTest, AMessageAtTheFrontShowsAtOnceAndTheOldOneReturns) {
    HelpMessageQueue::DisplayHelpMessage(G(2, 1), 0, 0);
    // Timed and at the front, so it covers the first message without removing it.
    HelpMessageQueue::DisplayHelpMessage(G(2, 2), 1, 1);
    EXPECT_EQ(Current(), G(2, 2));
    Frames(10);
    EXPECT_EQ(Current(), G(2, 2)) << "shown for its show time";
    // Four frames of fading and one more to drop below 0, after which the untimed message beneath
    // shows again.
    Frames(5);
    EXPECT_EQ(Current(), G(2, 1));
    Frames(100);
    EXPECT_EQ(Current(), G(2, 1)) << "untimed";
}

TEST_F(HelpQueueTest, ClearingWithFadeFadesTheCurrentOneAndThenNothing) {
    for (std::uint32_t i = 1; i <= 3; ++i) HelpMessageQueue::DisplayHelpMessage(G(3, i), 0, 0);
    // The two waiting messages are dropped at once; the one on screen stays as the sole record
    // until its fade is done.
    HelpMessageQueue::ClearAllHelpMessages(true);
    EXPECT_EQ(HelpMessageQueue::QueuedCount(), 1);
    Frames(5);
    EXPECT_TRUE(Current().IsNone());
    HelpMessageQueue::DisplayHelpMessage(G(3, 4), 0, 0);
    // The earlier fading clear must leave no mark: were the queue still clearing, this message or
    // the one before it would be lost.
    HelpMessageQueue::DisplayHelpMessage(G(3, 5), 0, 0);
    EXPECT_EQ(Current(), G(3, 4)) << "later messages queue normally";
    HelpMessageQueue::ClearAllHelpMessages(false);
    EXPECT_EQ(HelpMessageQueue::GetCurrent(), nullptr);
    // Asking for a fade with nothing on screen must not bring up a record.
    HelpMessageQueue::ClearAllHelpMessages(true);
    EXPECT_EQ(HelpMessageQueue::GetCurrent(), nullptr);
}

TEST_F(HelpQueueTest, TheThirtyThirdAndHalfZeroIdsAreRefused) {
    // An id needs both halves to be non-zero; one zero half is enough to refuse it.
    for (const GodID id : {G(0, 1), G(1, 0), G(0, 0)}) EXPECT_EQ(HelpMessageQueue::DisplayHelpMessage(id, 1, 0), 0);
    for (std::uint32_t i = 1; i <= 32; ++i) ASSERT_EQ(HelpMessageQueue::DisplayHelpMessage(G(4, i), 1, 0), 1) << i;
    // Going to the front does not help when all 32 records are in use.
    EXPECT_EQ(HelpMessageQueue::DisplayHelpMessage(G(4, 33), 1, 1), 0);
    EXPECT_EQ(Current(), G(4, 1));
    // Ten frames shown, four fading and one to fall below 0 finish the first message and free its
    // record.
    Frames(15);
    EXPECT_EQ(HelpMessageQueue::DisplayHelpMessage(G(4, 33), 1, 0), 1) << "a record freed by the fade is taken";
}

// With no fade time a timed message ends when its show time is up.
TEST_F(HelpQueueTest, NoFadeTimeEndsAMessageWithItsShowTime) {
    // Zero and a negative fade time must neither divide by zero nor keep the message up: it is
    // there after frame 10 and gone after frame 11. The queue is then empty, so the second round
    // can use the same id.
    for (float fade : {0.0f, -3.0f}) {
        RecordingShell().Display().helpFadeFrames = fade;
        HelpMessageQueue::DisplayHelpMessage(G(5, 1), 1, 0);
        Frames(10);
        EXPECT_EQ(Current(), G(5, 1)) << fade;
        Frames(1);
        EXPECT_TRUE(Current().IsNone()) << fade;
    }
}

// --- Triggers ---

class TaskTriggerTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        // The fixture's database makes no script records: the task record
        // is built in a pool entry of its own.
        void* memory = GodAssetPoolAlloc(static_cast<int>(sizeof(GodScriptFile)));
        ASSERT_NE(memory, nullptr);
        auto* task = new (memory) GodScriptFile(kTask, 12);
        // This number, not the record's id, is sent as the first argument, which is why the log
        // reads AddTaskToObject(77).
        task->fileId = 77;
        ASSERT_TRUE(GodAssetRegister(task));
    }
    static LevelObjectWriter Writer(std::uint32_t n) {
        LevelObjectWriter w("AddTaskTrigger", Id(n));
        w.At(0, 0, 0).Volume(0, 50.0f, 0, 0).OwnId(1, CmdGodId{kTask.first, kTask.second}).OwnU32(2, 9);
        return w;
    }
    static constexpr GodID kTask{0x60, 1};
};

TEST_F(TaskTriggerTest, EachHandOutIsSpentOnceAndARestartGivesItBack) {
    LevelObjectWriter w = Writer(1);
    w.OwnU32(0, 1).OwnU32(13, 1);  // one use, entered by side 2
    AddTaskTrigger* t = CreateAs<AddTaskTrigger>(w);
    ASSERT_NE(t, nullptr);
    LoggingAIObject a("a"), b("b"), c("c");
    // Kind 0x22 passes the side 2 test and 0x21 does not. The first entity has the right side but
    // no AI object to give a task to, and the second has an AI object but the wrong side.
    KindEntity* noAI = Place(0x22, {0, 0, 0});
    KindEntity* side1 = Place(0x21, {0, 0, 0}, &c);
    t->OnClassEnter(noAI);
    t->OnClassEnter(side1);
    EXPECT_EQ(t->m_usesLeft, 1) << "no AI object, or the wrong side, spends nothing";
    // The single use goes to a, so b gets nothing until the restart fills the count again.
    t->OnClassEnter(Place(0x22, {0, 0, 0}, &a));
    t->OnClassEnter(Place(0x22, {0, 0, 0}, &b));
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"AddTaskToObject(77)->a"}));
    SendFlow(eFlowRestartSystemBegin);
    SendFlow(eFlowRestartSystemEnd);
    t->OnClassEnter(Place(0x22, {0, 0, 0}, &b));
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"AddTaskToObject(77)->b"}));
}

TEST_F(TaskTriggerTest, AGroupHandOutGivesTheNearestItsCount) {
    LevelObjectWriter w = Writer(1);
    // Attributes 6 and 7 are the near and far limits, scaled by 100 and squared: 0.05 gives 5 and
    // then 25, 0.45 gives 45 and then 2025. Attribute 8 asks for three takers.
    w.OwnU32(0, 2).OwnU32(5, 1).OwnU32(3, 0).OwnU32(8, 3).OwnU32(10, 0x2).OwnFloat(6, 0.05f).OwnFloat(7, 0.45f);
    AddTaskTrigger* t = CreateAs<AddTaskTrigger>(w);
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->m_minDistSq, 25.0f);
    EXPECT_FLOAT_EQ(t->m_maxDistSq, 2025.0f);
    LoggingAIObject n10("d10"), n20a("d20a"), n20b("d20b"), n30("d30"), n40("d40"), far("far"), near("near");
    // Placed out of order so that the result must come from sorting by distance. The one at 60 is
    // beyond the far limit and the one at 2 is inside the near limit. Of those at 10, 20, 20, 30
    // and 40 the first three are taken.
    Place(0x22, {0, 0, 30}, &n30, eListSoldiers);
    Place(0x22, {20, 0, 0}, &n20a, eListSoldiers);
    Place(0x22, {0, 0, 40}, &n40, eListSoldiers);
    Place(0x22, {0, 20, 0}, &n20b, eListSoldiers);
    Place(0x22, {0, 0, 60}, &far, eListSoldiers);
    Place(0x22, {2, 0, 0}, &near, eListSoldiers);
    Place(0x22, {10, 0, 0}, &n10, eListSoldiers);
    Place(0x22, {1, 0, 10}, nullptr, eListSoldiersSide2);  // a list not searched
    EXPECT_EQ(t->GroupHandOut(nullptr), 3);
    // Lists take new entities at their head: of the two at 20 the one placed
    // later is listed first.
    EXPECT_EQ(Delivered(),
              (std::vector<std::string>{"AddTaskToObject(77)->d10", "AddTaskToObject(77)->d20b",
                                        "AddTaskToObject(77)->d20a"}));
}

TEST_F(TaskTriggerTest, AGroupMessageSpendsAHandOutEvenWithNoCandidate) {
    LevelObjectWriter w = Writer(1);
    w.OwnU32(0, 2).OwnU32(5, 1).OwnU32(3, 0).OwnU32(8, 1).OwnU32(10, 0x3F);
    CmdBytes list;
    // Writes a word with its low byte first, as the packet stores it.
    auto put = [&list](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) list.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // The list is a count, then two id halves and an argument for every message.
    put(1);
    put(kMsgOther[0]);
    put(kMsgOther[1]);
    put(0);
    // The group message is heard from triggers of the same task group.
    Value(GodNameToId("AddTaskGroup"), 3);
    Value(G(0x62, 1), 3);
    Value(G(0x62, 2), 9);
    Value(G(0x62, 3), 8);
    // Both filters are of the task-group type, whose value 3 matches AddTaskGroup. They differ in
    // the second id, group 9 against group 8, and that alone makes the stranger's message go
    // unheard.
    const CmdFilterEntry member{{0x62, 1}, {0x62, 2}}, other{{0x62, 1}, {0x62, 3}};
    w.Own(4, list).FilterList({member});
    AddTaskTrigger* t = CreateAs<AddTaskTrigger>(w);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_groupMessage, kOther);
    LevelObjectWriter s("Trigger", Id(2)), o("Trigger", Id(3));
    Trigger* sender = CreateAs<Trigger>(s.At(0, 0, 0).Volume(0, 1, 0, 0).FilterList({member}));
    Trigger* stranger = CreateAs<Trigger>(o.At(0, 0, 0).Volume(0, 1, 0, 0).FilterList({other}));
    ASSERT_TRUE(sender && stranger);
    auto post = [this](Trigger* from) {
        const ScriptCell arg = 0;
        tavimessman::PostMessageByIndex(kOther, nullptr, from, nullptr, &arg, 1, true, false);
        Delivered();
    };
    post(stranger);
    EXPECT_EQ(t->m_usesLeft, 2) << "another group";
    // No entity has been placed, so nobody receives a task, yet the use is spent.
    post(sender);
    EXPECT_EQ(t->m_usesLeft, 1);
    post(sender);
    EXPECT_EQ(t->m_usesLeft, 0);
    EXPECT_EQ(t->m_groupRegistration, tavimessman::kNoRegistration) << "done once spent";
    // A centre that names no place is skipped and spends nothing.
    SendFlow(eFlowRestartSystemBegin);
    SendFlow(eFlowRestartSystemEnd);
    EXPECT_EQ(t->m_usesLeft, 2);
    ASSERT_NE(t->m_groupRegistration, tavimessman::kNoRegistration) << "heard again after the restart";
    // The centre is changed to an id that has no record. The message is still heard but the
    // hand-out stops before spending a use, so the count stays at 2.
    t->m_centreId = G(0x61, 5);
    post(sender);
    EXPECT_EQ(t->m_usesLeft, 2);
}

TEST_F(MissionTest, TheEndOfTheLevelShowsItsTextWhenEnabledWithThePlayerInside) {
    RecordingShell().Display().textIds[52] = G(0x56, 52);
    Text(G(0x56, 52), "The end %d");
    LevelObjectWriter w("EndLevelTrigger", Id(1));
    w.At(0, 0, 0).Volume(2, 50, 50, 50).OwnU32(0, 3);
    EndLevelTrigger* t = CreateAs<EndLevelTrigger>(w);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_value, 3);
    // The trigger must be active in the proximity grid before the entity updates below can report
    // it as entered.
    ProximityActivateAll();
    KindEntity* soldier = Place(0x20, {0, 0, 0});
    ProximityUpdateEntity(soldier, &soldier->m_proximity);
    EXPECT_EQ(t->m_playerInside, 0) << "the player only";
    KindEntity* player = Place(0x10, {0, 0, 0});
    ProximityUpdateEntity(player, &player->m_proximity);
    EXPECT_EQ(t->m_playerInside, 1);
    EXPECT_TRUE(ShellLog().empty()) << "disabled";
    // The player is already inside, so enabling shows the text by itself without a new entry.
    t->Enable(1);
    EXPECT_EQ(ShellLog(), (std::vector<std::string>{"message 1 The end %d"}));
    // Going from one non-zero value to another is not a switching on, so nothing is shown, but the
    // new value is kept, as the check after the restart proves.
    t->Enable(2);
    EXPECT_TRUE(ShellLog().empty()) << "already enabled";
    // Well outside the box, which reaches 50 from the origin.
    const RwV3d out{500, 0, 0};
    RwFrameTranslate(player->GetRootFrame(), &out, rwCOMBINEREPLACE);
    ProximityUpdateEntity(player, &player->m_proximity);
    EXPECT_EQ(t->m_playerInside, 0);
    SendFlow(eFlowRestartSystemBegin);
    SendFlow(eFlowRestartSystemEnd);
    EXPECT_EQ(t->m_enabled, 2) << "the switch outlives a restart";
    // With the trigger enabled and the player coming back in, the missing text id is the one thing
    // left that can keep the shell quiet.
    RecordingShell().Display().textIds[52] = GodID{};
    RwFrameTranslate(player->GetRootFrame(), &out, rwCOMBINEREPLACE);
    const RwV3d in{0, 0, 0};
    RwFrameTranslate(player->GetRootFrame(), &in, rwCOMBINEREPLACE);
    ProximityUpdateEntity(player, &player->m_proximity);
    EXPECT_TRUE(ShellLog().empty()) << "no text id shows nothing";
}

TEST_F(MissionTest, OnlyThePlayerClimbsALadder) {
    // Static because the lambda below has no captures. It outlives the test, so it is cleared
    // before use.
    static std::vector<std::pair<GameEntity*, LadderTrigger*>> mounted;
    mounted.clear();
    LadderTriggerServices services;
    services.mountLadder = [](GameEntity* player, LadderTrigger* ladder) { mounted.emplace_back(player, ladder); };
    SetLadderTriggerServices(services);
    LevelObjectWriter w("LadderTrigger", Id(1));
    LadderTrigger* ladder = CreateAs<LadderTrigger>(w.At(10, 100, 0).Volume(2, 20, 80, 20));
    ASSERT_NE(ladder, nullptr);
    // The volume holds half-heights: a centre of 100 with 80 either way gives 180 and 20.
    EXPECT_EQ(ladder->Top().y, 180.0f);
    EXPECT_EQ(ladder->Bottom().y, 20.0f);
    KindEntity* soldier = Place(0x20, {10, 100, 0});
    KindEntity* player = Place(0x10, {10, 100, 0});
    ladder->OnClassEnter(soldier);
    EXPECT_TRUE(mounted.empty()) << "a soldier does not climb";
    ladder->OnClassEnter(player);
    ASSERT_EQ(mounted.size(), 1u);
    EXPECT_EQ(mounted[0].first, player);
    EXPECT_EQ(mounted[0].second, ladder);
    ladder->OnClassLeave(player);
    EXPECT_EQ(mounted.size(), 1u) << "leaving does nothing";
    // The base TearDown does not reset the ladder services, so the test does it itself.
    SetLadderTriggerServices(LadderTriggerServices{});
}

TEST_F(MissionTest, ALaddersFacingTestPassesFromAboveAndAlongOrAgainstItFromBelow) {
    LevelObjectWriter w("LadderTrigger", Id(1));
    w.At(0, 100, 0).Volume(2, 20, 80, 20).TriggerU32(5, 1).TriggerFloat(7, 90.0f).TriggerFloat(8, 180.0f);
    LadderTrigger* ladder = CreateAs<LadderTrigger>(w);
    ASSERT_NE(ladder, nullptr);
    // Builds an upright camera matrix; right is the cross product of up and at, so the three axes
    // stay perpendicular for any level direction.
    auto view = [](float y, RwV3d at) {
        RwMatrix m{};
        m.at = at;
        m.up = RwV3d{0, 1, 0};
        m.right = RwV3d{at.z, 0, -at.x};
        m.pos = RwV3d{0, y, -50};
        return m;
    };
    const struct {
        float y;
        RwV3d at;
        int passes, back;
    } cases[] = {
        {0, {0, 0, 1}, 1, 0}, {0, {0, 0, -1}, 1, 1}, {0, {1, 0, 0}, 0, -1}, {300, {1, 0, 0}, 1, -1},
    };
    for (const auto& c : cases) {
        // Set to a value the test never yields, so that -1 afterwards means the field was not
        // touched: the sideways view and the one from above both leave it.
        ladder->m_facingBack = -1;
        const RwMatrix m = view(c.y, c.at);
        EXPECT_EQ(ladder->IsViewAlongFacing(&m), c.passes) << c.y << " " << c.at.x << "," << c.at.z;
        EXPECT_EQ(ladder->m_facingBack, c.back) << c.y << " " << c.at.x << "," << c.at.z;
    }
}

TEST_F(MissionTest, SmallTriggersKeepTheirValues) {
    struct Case {
        std::uint32_t value;
        std::int32_t mode;
    } modes[] = {{0, 0}, {2, 2}, {5, 0}, {0xFFFFFFFFu, 0}};
    std::uint32_t n = 1;
    for (const Case& c : modes) {
        LevelObjectWriter w("PASTrigger", Id(n++));
        PASTrigger* t = CreateAs<PASTrigger>(w.At(0, 0, 0).Volume(0, 5, 0, 0).OwnU32(0, c.value));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->m_mode, c.mode) << c.value;
        EXPECT_FALSE(t->NeedsGrid()) << "no lists: not in the grid, so never entered";
    }
    LevelObjectWriter a("ConfinedAreaTrigger", Id(n++));
    ConfinedAreaTrigger* area = CreateAs<ConfinedAreaTrigger>(a.At(0, 0, 0).Volume(0, 5, 0, 0).OwnU32(0, 2));
    ASSERT_NE(area, nullptr);
    // Word 0 is not a plain copy of the attribute: 2 was written and 3 is read.
    EXPECT_EQ(area->TypeWord(0), 3);
    LevelObjectWriter s("SceneTrigger", Id(n++));
    SceneTrigger* scene = CreateAs<SceneTrigger>(s.OwnU32(0, 7).OwnU32(1, 8));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->m_value0, 7);
    EXPECT_EQ(scene->m_value1, 8);
    // No attribute was written for this byte, so 1 is its starting value.
    EXPECT_EQ(scene->m_bytes[0], 1);
}

TEST_F(MissionTest, ACustomTriggersStartMessageScenesAndSendList) {
    // Scene ids are 16-bit and signed, so 0xFFFE must come back as -2 and not as 65534.
    Value(G(0x57, 2), 0xFFFE);
    CmdBytes five, none;
    auto put = [](CmdBytes& b, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const CmdGodId messages[5] = {kMsgEnter, kMsgLeave, kMsgOther, kMsgEnded, kMsgUse};
    // The same layout as a trigger's message list: a count, then two id halves and an argument for
    // each. The arguments 100 to 104 show in the log that the order is kept.
    put(five, 5);
    for (int i = 0; i < 5; ++i) {
        put(five, messages[i][0]);
        put(five, messages[i][1]);
        put(five, 100 + static_cast<std::uint32_t>(i));
    }
    put(none, 1);
    put(none, kMsgUnknown[0]);
    put(none, kMsgUnknown[1]);
    put(none, 1);
    LevelObjectWriter w("CustomTrigger", Id(1));
    // Attribute 2 is the start message's list and attribute 3 the send list. The second trigger
    // below gets the two lists the other way round, so each role is tried with both.
    w.Own(2, none).Own(3, five).OwnId(9, CmdGodId{0x57, 2});
    CustomTrigger* t = CreateAs<CustomTrigger>(w);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->StartMessage(), 0xFFFF) << "a list of an unknown message starts nothing";
    EXPECT_EQ(t->SceneId(1), 0) << "no record: 0";
    EXPECT_EQ(t->SceneId(2), -2) << "the second scene's id, sign-extended";
    // Scenes are numbered 1 and 2; other numbers give 0, the same as a scene without a record.
    for (int n : {0, 3, -1}) EXPECT_EQ(t->SceneId(n), 0) << n;
    t->SendMessages();
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"Enter(100)->all", "Leave(101)->all", "Other(102)->all",
                                                     "Ended(103)->all", "Use(104)->all"}));
    LevelObjectWriter v("CustomTrigger", Id(2));
    CustomTrigger* first = CreateAs<CustomTrigger>(v.Own(3, none).Own(2, five));
    ASSERT_NE(first, nullptr);
    first->SendMessages();
    EXPECT_TRUE(Delivered().empty()) << "a first index of 0xFFFF posts nothing";
    // The start message is the first of its list, and Enter has index 0 in the image. Index 0 is
    // therefore a real message, and 0xFFFF is what stands for none.
    EXPECT_EQ(first->StartMessage(), 0);
}

}  // namespace

TEST_F(MissionTest, TheObjectivePulseShrinksAndBrightensThroughEachCycle) {
    Text(G(0x56, 1), "a");
    ObjectiveManager::AddObjective(G(0x56, 1), 0, 0);
    // Set to -1, which no pulse gives, to show that a call answering 0 leaves the outputs as they
    // were.
    float scale = -1.0f, alpha = -1.0f;
    EXPECT_EQ(ObjectiveManager::GetObjectivePulse(0, &scale, &alpha), 0) << "no timer, no pulse";
    EXPECT_EQ(scale, -1.0f);
    ObjectiveManager::SetNagTimerActive(G(0x56, 1), true);  // 10 s: phase 0
    ASSERT_EQ(ObjectiveManager::GetObjectivePulse(0, &scale, &alpha), 1);
    EXPECT_FLOAT_EQ(scale, 2.25f);
    EXPECT_NEAR(alpha, 0.05f, 1e-5f);
    // 0.625 seconds in frames. The pulse repeats every second and its phase is the part of the
    // second gone by, 10 - 9.375 = 0.625. By then the scale has halved from 2.25 to 1.125 while
    // alpha has risen from 0.05 to 0.65.
    ObjectiveManager::Tick(0.625f * 60.0f);  // 9.375 s: phase 0.625
    ASSERT_EQ(ObjectiveManager::GetObjectivePulse(0, &scale, &alpha), 1);
    EXPECT_NEAR(scale, 1.125f, 1e-4f);
    EXPECT_NEAR(alpha, 0.65f, 1e-4f);
    // Slots outside 0 to 14 and a null output pointer are answered with 0 before anything is
    // written.
    EXPECT_EQ(ObjectiveManager::GetObjectivePulse(-1, &scale, &alpha), 0);
    EXPECT_EQ(ObjectiveManager::GetObjectivePulse(15, &scale, &alpha), 0);
    EXPECT_EQ(ObjectiveManager::GetObjectivePulse(0, nullptr, &alpha), 0);
    EXPECT_EQ(ObjectiveManager::Slot(0).lookaheadStep, -1.0f) << "the look-ahead step starts unset";
}

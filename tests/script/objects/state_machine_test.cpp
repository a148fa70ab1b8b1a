#include "script/objects/script_action_queue.h"
#include "script/objects/script_objects.h"
#include "script/objects/state_machine_object.h"
#include "script/messaging/tavimessman.h"
#include "script/messaging/tavitimer.h"
#include "script/script_objects_fixture.h"
#include "support/framework_fixture.h"

#include <string>
#include <vector>

namespace {

using Ints = std::vector<int>;

class StateMachineTest : public ScriptObjectsTest {
protected:
    StateMachineObject* MachineOf(AIObject* ai) { return ai ? ai->GetStateMachine() : nullptr; }
};

// A parent state and its child both handle Hello: the child's handler hides
// the parent's, for broadcasts and targeted messages, until the child is
// left. Entry and exit code run innermost first when leaving.
TEST_F(StateMachineTest, AChildStateHidesItsParentsHandlerUntilItIsLeft) {
    Register(R"(blob class id=1
state 0
  entry enter0
  exit exit0
  handler Ping toChild
  handler Hello parentHello
state 1 parent=0
  entry enter1
  exit exit1
  handler Hello childHello
  handler Go toParent
enter0:
  push 10
  call Print
  stop
exit0:
  push 19
  call Print
  stop
toChild:
  gotostate 1
enter1:
  push 20
  call Print
  stop
exit1:
  push 29
  call Print
  stop
parentHello:
  push 100
  call Print
  stop
childHello:
  push 101
  call Print
  stop
toParent:
  gotostate 0
)");
    AIObject* ai = NewAIObject();
    ai->SetStateMachine(1, false);
    EXPECT_EQ(Printed(), (Ints{10})) << "state 0 is entered at once";
    Deliver(kMsgHello, nullptr, {0, 0});
    Deliver(kMsgPing, ai);
    Deliver(kMsgHello, nullptr, {0, 0});
    Deliver(kMsgHello, ai, {0, 0});
    EXPECT_EQ(Printed(), (Ints{10, 100, 20, 101, 101})) << "entering the child ran no exit code";
    Printed().clear();
    Deliver(kMsgGo, ai);
    Deliver(kMsgHello, nullptr, {0, 0});
    EXPECT_EQ(Printed(), (Ints{29, 19, 10, 100}))
        << "going to an ancestor runs its exit and entry too; its handler is active again";
    EXPECT_EQ(MachineOf(ai)->CurrentIndex(), 0);
}

// Re-entering the current state runs its exit, copies the new arguments
// and runs its entry, without registering its handlers again; arguments
// pushed A then B land in argLocal and argLocal + 1.
TEST_F(StateMachineTest, StateArgumentsAndReenteringTheCurrentState) {
    Register(R"(blob class id=2 locals=4
state 0
  handler Hello go
state 1 args=2 arglocal=1
  entry show
  exit leave
  handler Ping again
go:
  loadframe 2 3
  gotostate 1
show:
  loadstatic 1
  call Print
  loadstatic 2
  call Print
  stop
leave:
  push 9
  call Print
  stop
again:
  push 5 6
  gotostate 1
)");
    AIObject* ai = NewAIObject();
    ai->SetStateMachine(2, false);
    Deliver(kMsgHello, ai, {7, 8});
    EXPECT_EQ(Printed(), (Ints{7, 8}));
    int registrations = tavimessman::RegistrationPool().InUseCount();
    Deliver(kMsgPing, ai);
    EXPECT_EQ(Printed(), (Ints{7, 8, 9, 5, 6}));
    EXPECT_EQ(tavimessman::RegistrationPool().InUseCount(), registrations) << "the handlers were not registered again";
}

// An index at or above the state count is refused; a state whose parent is
// on no chain of the current state gets its ancestors' handlers from the
// outermost in, then its own.
TEST_F(StateMachineTest, ChangeStateRefusesBadIndicesAndMendsAWalkWithoutCommonParent) {
    Register(R"(blob class id=3
state 0
  entry toB
  handler Hello aHello
state 1 parent=0
  handler Ping toD
  handler Go bad
state 2
  handler Hello cHello
state 3 parent=2
  handler Go dGo
toB:
  gotostate 1
toD:
  gotostate 3
bad:
  gotostate 9
aHello:
  push 1
  call Print
  stop
cHello:
  push 3
  call Print
  stop
dGo:
  push 4
  call Print
  stop
)");
    AIObject* ai = NewAIObject();
    ai->SetStateMachine(3, false);
    StateMachineObject* machine = MachineOf(ai);
    ASSERT_EQ(machine->CurrentIndex(), 1);
    Deliver(kMsgGo, ai);
    EXPECT_EQ(machine->CurrentIndex(), 1) << "state 9 does not exist";
    Deliver(kMsgHello, nullptr, {0, 0});
    EXPECT_EQ(Printed(), (Ints{1}));

    Printed().clear();
    Deliver(kMsgPing, ai);
    ASSERT_EQ(machine->CurrentIndex(), 3);
    Deliver(kMsgHello, nullptr, {0, 0});
    Deliver(kMsgGo, nullptr);
    EXPECT_EQ(Printed(), (Ints{3, 4})) << "state 2's handler came with state 3; states 0 and 1 left theirs";
    EXPECT_EQ(machine->ActiveHandlers() >= 0, true);
}

// A handler's frame: the trigger slot, the sender (or, without one, the
// trigger's AI object), the subject, then the message's cells.
TEST_F(StateMachineTest, AHandlersFrameHoldsSlotSenderSubjectAndCells) {
    Register(R"(blob class id=4
state 0
  handler Hello hello
hello:
  loadframe 0
  call Print
  loadframe 1
  call GetMyAIObject
  equal
  call Print
  loadframe 2
  call Print
  loadframe 3
  call Print
  loadframe 4
  call Print
  stop
)");
    AIObject* ai = NewAIObject(0);
    ai->SetStateMachine(4, false);
    Deliver(kMsgHello, ai, {7, 8}, 20);
    EXPECT_EQ(Printed(), (Ints{20, 1, 0, 7, 8}));
}

TEST_F(StateMachineTest, ASendToAnotherMachineRunsItsFunctionAndHandsBackTheResult) {
    Register(R"(blob class id=6 variables=1
state 0
  handler Ping callOther
callOther:
  push 77
  push 21
  loadobjvar 0
  sendto Double
  call Print
  call Print
  push 5
  push 0
  sendto Double
  call Print
  push 6
  loadobjvar 0
  sendto Note
  stop
)");
    Register(R"(blob class id=7
state 0
  function Double double
double:
  loadframe 0
  loadframe 0
  add
  return Double
)");
    AIObject* caller = NewAIObject();
    AIObject* callee = NewAIObject();
    caller->SetStateMachine(6, false);
    callee->SetStateMachine(7, false);
    ASSERT_GE(caller->Variables().count, 1u);
    caller->Variables().cells[0] = callee->m_handle;
    Deliver(kMsgPing, caller);
    // 42 from the callee, 77 still below it; no target and no function give 0.
    EXPECT_EQ(Printed(), (Ints{42, 77, 0}));
}

// Threads: a thread gets the targeted messages after its parent; a second
// thread of a key replaces the first (with its handlers) and keeps the
// threads behind it.
TEST_F(StateMachineTest, ThreadsReceiveTargetedMessagesAndAReplacedThreadKeepsItsSiblings) {
    Register(R"(blob class id=8
state 0
  entry make
  handler Go remake
  handler Ping ping
make:
  push 0x100 1
  call CreateThread
  pop
  push 0x200 2
  call CreateThread
  pop
  push 0x300 3
  call CreateThread
  pop
  stop
remake:
  push 0x400 2
  call CreateThread
  pop
  stop
ping:
  push 1
  call Print
  stop
)");
    for (int i = 1; i <= 4; ++i) {
        Register("blob datafile id=" + std::to_string(0x100 * i) + "\nstate 0\n  handler Ping ping\n  handler Hello hello\nping:\n  push " +
                 std::to_string(10 * i) + "\n  call Print\n  stop\nhello:\n  push " + std::to_string(100 * i) +
                 "\n  call Print\n  stop\n");
    }
    AIObject* ai = NewAIObject();
    ai->SetStateMachine(8, false);
    StateMachineObject* machine = MachineOf(ai);
    ASSERT_NE(machine->FindThread(1), nullptr);
    Deliver(kMsgPing, ai);
    EXPECT_EQ(Printed(), (Ints{1, 30, 20, 10})) << "the newest thread first";

    Printed().clear();
    int threads = ScriptStateMachinePool().InUseCount();
    Deliver(kMsgGo, ai);
    EXPECT_EQ(ScriptStateMachinePool().InUseCount(), threads) << "one thread went, one came";
    Deliver(kMsgPing, ai);
    Deliver(kMsgHello, nullptr, {0, 0});
    EXPECT_EQ(Printed(), (Ints{1, 40, 30, 10, 400, 300, 100})) << "thread 2's handlers went with it; 1 and 3 stayed";
    EXPECT_NE(machine->FindThread(1), nullptr);
    EXPECT_NE(machine->FindThread(3), nullptr);

    // The parent's release takes every thread along.
    ai->Destroy();
    EXPECT_EQ(ScriptStateMachinePool().InUseCount(), 0);
    EXPECT_EQ(tavimessman::RegistrationPool().InUseCount(), 0);
}

// A data file that is not registered makes no thread and leaves the
// thread of its key alone.
TEST_F(StateMachineTest, AnUnknownDataFileMakesNoThread) {
    Register(R"(blob class id=14
state 0
  entry make
  handler Go unknown
make:
  push 0x600 1
  call CreateThread
  call Print
  stop
unknown:
  push 0x999 1
  call CreateThread
  call Print
  stop
)");
    Register("blob datafile id=0x600\nstate 0\n");
    AIObject* ai = NewAIObject();
    ai->SetStateMachine(14, false);
    StateMachineObject* thread = MachineOf(ai)->FindThread(1);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(Printed().size(), 1u);
    EXPECT_EQ(static_cast<ObjectHandle>(Printed()[0]), thread->m_handle) << "CreateThread pushes the thread's handle";
    Deliver(kMsgGo, ai);
    EXPECT_EQ(Printed().back(), 0);
    EXPECT_EQ(MachineOf(ai)->FindThread(1), thread);
}

// A machine set up inside a running handler (a created thread, here) starts
// above the running machine's cells and leaves them as they were.
TEST_F(StateMachineTest, AMachineSetUpInsideARunningHandlerKeepsTheRunningCells) {
    Register(R"(blob class id=9
state 0
  handler Ping ping
ping:
  push 11 22 33
  push 0x500 1
  call CreateThread
  pop
  loadframe 3
  call Print
  loadframe 4
  call Print
  loadframe 5
  call Print
  stop
)");
    Register(R"(blob datafile id=0x500
state 0
  entry clobber
clobber:
  push 99 99 99 99 99 99 99 99
  storeframe 8 0
  stop
)");
    AIObject* ai = NewAIObject();
    ai->SetStateMachine(9, false);
    Deliver(kMsgPing, ai);
    EXPECT_EQ(Printed(), (Ints{11, 22, 33}));
    // At top level a handler starts at the bottom of the shared stack.
    EXPECT_EQ(SharedStateMachineStack::frame, SharedStateMachineStack::cells);
}

// A target-only message is never registered: broadcasts miss it, targeted
// delivery still runs the handler. A handler without code consumes the
// message.
TEST_F(StateMachineTest, TargetOnlyMessagesAndHandlersWithoutCode) {
    Register(R"(blob class id=10
state 0
  handler Targeted targeted
  handler Ping none
targeted:
  push 8
  call Print
  stop
)");
    AIObject* ai = NewAIObject();
    ai->SetStateMachine(10, false);
    EXPECT_EQ(tavimessman::ChainHead(kMsgTargeted), tavimessman::kNoRegistration);
    EXPECT_NE(tavimessman::ChainHead(kMsgPing), tavimessman::kNoRegistration);
    Deliver(kMsgTargeted, nullptr);
    Deliver(kMsgTargeted, ai);
    Deliver(kMsgPing, ai);
    EXPECT_EQ(Printed(), (Ints{8}));
}

// A machine's timers and handlers go with it when its AI object replaces it.
TEST_F(StateMachineTest, ReplacingTheMachineEndsItsTimersAndHandlers) {
    Register("blob class id=11 variables=2\nstate 0\n  handler Ping p\np:\n  stop\n");
    Register("blob class id=12\nstate 0\n  handler Hello h\nh:\n  stop\n");
    AIObject* ai = NewAIObject();
    ai->SetStateMachine(11, false);
    ASSERT_EQ(ai->Variables().count, 2u);
    tavitimer::Add(ai->GetStateMachine(), 0, kMsgPing, 10.0f);
    ASSERT_EQ(tavitimer::Count(), 1);
    ai->SetStateMachine(12, false);
    EXPECT_EQ(tavitimer::Count(), 0);
    EXPECT_EQ(tavimessman::ChainHead(kMsgPing), tavimessman::kNoRegistration);
    EXPECT_EQ(ai->Variables().cells, nullptr) << "class 12 has no variables";
    EXPECT_EQ(ScriptStateMachinePool().InUseCount(), 1);
}

// Two states entering each other for ever are stopped with a log line.
// States that keep entering each other make a bounded number of changes a
// frame; the change left waits for the next frame, with one log line.
TEST_F(StateMachineTest, StatesThatKeepEnteringEachOtherChangeABoundedNumberOfTimesAFrame) {
    Register(R"(blob class id=13
state 0
  entry to1
state 1
  entry to0
to1:
  push 1
  call Print
  gotostate 1
to0:
  push 0
  call Print
  gotostate 0
)");
    LogCapture log;
    AIObject* ai = NewAIObject();
    ai->SetStateMachine(13, false);
    StateMachineObject* machine = MachineOf(ai);
    ASSERT_NE(machine, nullptr);
    constexpr auto kBound = static_cast<std::size_t>(StateMachineObject::kFrameStateChanges);
    EXPECT_EQ(Printed().size(), 1 + kBound) << "state 0's entry, then the frame's changes";
    EXPECT_NE(machine->PendingState(), -1) << "the next change waits";
    for (int frame = 0; frame < 3; ++frame) {
        Printed().clear();
        Tick();
        EXPECT_EQ(Printed().size(), kBound) << frame;
    }
    const std::string text = log.Text();
    const auto first = text.find("256 state changes in one frame");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("256 state changes in one frame", first + 1), std::string::npos) << "said once";
}

// A state whose entry goes to itself and whose exit posts a message it
// handles fanned out: each change posted, and each delivery made as many
// changes again. One machine's changes and posts are bounded a frame.
TEST_F(StateMachineTest, AStateThatReentersItselfAndPostsOnExitStaysWithinItsFrame) {
    Register(R"(blob class id=14
state 0
  entry again
  exit leave
  handler Ping again
again:
  gotostate 0
leave:
  push 1
  call Print
  call GetMyAIObject
  post Ping current
  stop
)");
    AIObject* ai = NewAIObject();
    ai->SetStateMachine(14, false);
    ASSERT_NE(MachineOf(ai), nullptr);
    constexpr auto kBound = static_cast<std::size_t>(StateMachineObject::kFrameStateChanges);
    EXPECT_EQ(Printed().size(), kBound);
    for (int frame = 0; frame < 4; ++frame) {
        Printed().clear();
        Tick();
        EXPECT_EQ(Printed().size(), kBound) << "exits in frame " << frame;
        EXPECT_LE(ScriptActionQueue::QueuedCount(), StateMachineObject::kFramePosts + 1) << frame;
    }
}

// The bounds are far beyond a script's own: a machine that answers each of
// a frame's messages with a change and a post meets none of them.
TEST_F(StateMachineTest, AWellBehavedMachineNeverMeetsTheFrameBounds) {
    Register(R"(blob class id=15
state 0
  handler Ping toOne
state 1
  entry pong
  handler Ping toZero
toOne:
  gotostate 1
toZero:
  gotostate 0
pong:
  push 7
  call GetMyAIObject
  post Pong current
  stop
)");
    LogCapture log;
    AIObject* ai = NewAIObject();
    ai->SetStateMachine(15, false);
    for (int i = 0; i < 100; ++i) {
        ObjectHandle h = tavimessman::BuildMessage(kMsgPing, ai->m_handle, 0, -1, 0, false, nullptr, 0);
        ASSERT_TRUE(ScriptActionQueue::Enqueue(0, eActionDeliverMessage, h, true, false));
    }
    Tick();
    EXPECT_EQ(MachineOf(ai)->CurrentIndex(), 0) << "a hundred changes, in this frame";
    EXPECT_EQ(MachineOf(ai)->PendingState(), -1);
    EXPECT_EQ(ScriptActionQueue::QueuedCount(), 0) << "its posts went in the same pass";
    EXPECT_FALSE(log.Contains("wait for the next")) << log.Text();
}

}  // namespace

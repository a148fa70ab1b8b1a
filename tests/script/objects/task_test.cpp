#include "script/objects/script_objects.h"
#include "script/messaging/tavimessman.h"
#include "script/objects/task_object.h"
#include "script/script_objects_fixture.h"

#include <string>
#include <vector>

namespace {

using Ints = std::vector<int>;

class TaskTest : public ScriptObjectsTest {
protected:
    // A task that prints its number and returns value.
    void Plain(int id, int value) {
        Register("blob task id=" + std::to_string(id) + "\n  push " + std::to_string(id) + "\n  call Print\n  push " +
                 std::to_string(value) + "\n  taskreturn\n");
    }
    TaskObject* Current(AIObject* ai) {
        ScriptObject* t = ai->GetCurrentTask();
        return t ? t->AsTask() : nullptr;
    }
};

// Without anyMessage every registered message must arrive, in either order;
// with it the first one completes the input and the other registration goes.
TEST_F(TaskTest, AWaitForTwoMessagesNeedsBothUnlessAnyOneWillDo) {
    Register(R"(blob task id=1
  push Ping
  wait message new
  push Hello
  wait message
  yield
  push 1
  call Print
  push 0
  taskreturn
)");
    Register(R"(blob task id=2
  push Ping
  wait message new
  push Hello
  wait message
  yield any
  push 2
  call Print
  push 0
  taskreturn
)");
    for (bool pingFirst : {true, false}) {
        Printed().clear();
        AIObject* ai = NewAIObject();
        ai->SetTask(1, false);
        ASSERT_NE(Current(ai), nullptr);
        EXPECT_TRUE(Current(ai)->Waiting());
        Deliver(pingFirst ? kMsgPing : kMsgHello, ai, pingFirst ? std::vector<ScriptCell>{} : std::vector<ScriptCell>{0, 0});
        EXPECT_TRUE(Printed().empty()) << "one of two";
        Deliver(pingFirst ? kMsgHello : kMsgPing, ai, pingFirst ? std::vector<ScriptCell>{0, 0} : std::vector<ScriptCell>{});
        EXPECT_EQ(Printed(), (Ints{1})) << (pingFirst ? "Ping then Hello" : "Hello then Ping");
        EXPECT_EQ(ScriptTaskPool().InUseCount(), 0) << "the task returned and went";
        ai->Destroy();
    }
    Printed().clear();
    AIObject* ai = NewAIObject();
    ai->SetTask(2, false);
    Deliver(kMsgHello, ai, {0, 0});
    EXPECT_EQ(Printed(), (Ints{2}));
    EXPECT_EQ(tavimessman::ChainHead(kMsgPing), tavimessman::kNoRegistration) << "the other registration went";
    EXPECT_EQ(tavimessman::RegistrationPool().InUseCount(), 0);
}

// An interrupt fires while its task waits, runs its code and leaves the
// task waiting where it was; with a count of 2 it fires twice and goes;
// with 0 it stays until RemoveInterrupt.
TEST_F(TaskTest, InterruptsFireBetweenAndLetTheTaskGoOnWhereItWas) {
    Register(R"(blob task id=3
  data 0
  push Ping
  wait interrupt new
  interrupt any 2
  jump after
  push 7
  call Print
  stop
after:
  pop
  push Hello
  wait interrupt new
  interrupt any 0
  jump after2
  push 8
  call Print
  stop
after2:
  storestatic 0
  push Go
  wait message new
  yield
  loadstatic 0
  call RemoveInterrupt
  push 9
  call Print
  push Go
  wait message new
  yield
  push 10
  call Print
  push 0
  taskreturn
)");
    AIObject* ai = NewAIObject();
    ai->SetTask(3, false);
    TaskObject* task = Current(ai);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->InputCount(), 3);
    for (int i = 0; i < 3; ++i) Deliver(kMsgPing, ai);
    EXPECT_EQ(Printed(), (Ints{7, 7})) << "count 2: twice, then removed";
    EXPECT_EQ(task->InputCount(), 2);
    EXPECT_TRUE(task->Waiting()) << "still waiting at the same place";
    for (int i = 0; i < 3; ++i) Deliver(kMsgHello, ai, {0, 0});
    EXPECT_EQ(Printed(), (Ints{7, 7, 8, 8, 8})) << "count 0: without limit";
    Deliver(kMsgGo, ai);
    EXPECT_EQ(Printed(), (Ints{7, 7, 8, 8, 8, 9}));
    Deliver(kMsgHello, ai, {0, 0});
    EXPECT_EQ(Printed(), (Ints{7, 7, 8, 8, 8, 9})) << "RemoveInterrupt took it away";
    Deliver(kMsgGo, ai);
    EXPECT_EQ(Printed(), (Ints{7, 7, 8, 8, 8, 9, 10}));
}

// Starting a child stops the parent; the child's return value is in the
// parent's return register when it goes on after its start instruction.
// Siblings appended behind a running task run one after another, each
// from its code start.
TEST_F(TaskTest, ChildrenReturnToTheirParentAndSiblingsRunInTurn) {
    Register(R"(blob task id=10
  push 1
  call Print
  starttask 11 child
  call GetTaskReturnRegister
  call Print
  push 0
  taskreturn
)");
    Register(R"(blob task id=11
  push 2
  call Print
  push Go
  wait message new
  yield
  push 5
  taskreturn
)");
    AIObject* ai = NewAIObject();
    ai->SetTask(10, false);
    EXPECT_EQ(Printed(), (Ints{1, 2}));
    ASSERT_NE(Current(ai), nullptr);
    EXPECT_EQ(Current(ai)->TaskId(), 11u);
    EXPECT_EQ(ScriptTaskPool().InUseCount(), 2);
    Deliver(kMsgGo, ai);
    EXPECT_EQ(Printed(), (Ints{1, 2, 5}));
    EXPECT_EQ(ScriptTaskPool().InUseCount(), 0);
    EXPECT_EQ(ai->GetCurrentTask(), nullptr);

    Printed().clear();
    Register(R"(blob task id=20
  push 20
  call Print
  starttask 21
  starttask 22
  starttask 23
  push 0
  taskreturn
)");
    for (int id : {21, 22, 23}) Plain(id, id);
    ai->SetTask(20, false);
    EXPECT_EQ(Printed(), (Ints{20, 21, 22, 23}));
    EXPECT_EQ(ScriptTaskPool().InUseCount(), 0);
    EXPECT_EQ(ScriptTaskTreePool().InUseCount(), 0);
}

// A task resumed by a message sees its trigger slot, sender and subject in
// its first frame cells, its first cell in the return register and its
// index as the wake-up message.
TEST_F(TaskTest, AResumedTaskSeesTheMessage) {
    Register(R"(blob task id=30
  push Hello
  wait message new
  yield
  loadframe 0
  call Print
  loadframe 1
  call GetMyAIObject
  equal
  call Print
  loadframe 2
  call Print
  call GetTaskReturnRegister
  call Print
  call GetWakeUpMessage
  call Print
  push 0
  taskreturn
)");
    AIObject* ai = NewAIObject(1);
    ai->SetTask(30, false);
    Deliver(kMsgHello, ai, {7, 8}, 21);
    EXPECT_EQ(Printed(), (Ints{21, 1, 0, 7, kMsgHello}));
}

// Ending a task tree lets go of everything its tasks waited for; a new task
// replaces the whole previous tree (children and later roots).
TEST_F(TaskTest, ReplacingTheTaskDestroysTheWholeTreeAndItsRegistrations) {
    Register(R"(blob task id=40
  starttask 42
  starttask 41 child
  push 0
  taskreturn
)");
    Register(R"(blob task id=41
  push Ping
  wait message new
  push Hello
  wait interrupt new
  interrupt 0
  jump go
  stop
go:
  yield
  push 0
  taskreturn
)");
    Plain(42, 0);
    Plain(43, 0);
    AIObject* ai = NewAIObject();
    ai->SetTask(40, false);
    EXPECT_EQ(ScriptTaskPool().InUseCount(), 3) << "root, its waiting child and a later sibling";
    EXPECT_GE(tavimessman::RegistrationPool().InUseCount(), 2);
    ai->SetTask(43, false);
    EXPECT_EQ(ScriptTaskPool().InUseCount(), 0);
    EXPECT_EQ(ScriptTaskTreePool().InUseCount(), 0);
    EXPECT_EQ(ScriptTaskInputPool().InUseCount(), 0);
    EXPECT_EQ(tavimessman::RegistrationPool().InUseCount(), 0) << "freed inputs unregister their registrations";
    Deliver(kMsgPing, ai);
    EXPECT_EQ(Printed(), (Ints{43}));
}

// A state machine starts, stops and replaces its AI object's task.
TEST_F(TaskTest, AStateMachineStartsStopsAndReplacesTasks) {
    Register(R"(blob class id=50
state 0
  handler Ping start
  handler Go stop
  handler Hello replace
start:
  starttask 51
  stop
stop:
  stoptask
  stop
replace:
  replacetask 52
  stop
)");
    Register(R"(blob task id=51
  push 51
  call Print
  push Go
  wait message new
  yield
  push 0
  taskreturn
)");
    Plain(52, 0);
    AIObject* ai = NewAIObject();
    ai->SetStateMachine(50, false);
    Deliver(kMsgPing, ai);
    EXPECT_EQ(Printed(), (Ints{51}));
    EXPECT_EQ(ScriptTaskPool().InUseCount(), 1);
    Deliver(kMsgGo, ai);
    EXPECT_EQ(ScriptTaskPool().InUseCount(), 0) << "the machine's handler ran first and stopped the task";
    Deliver(kMsgPing, ai);
    Deliver(kMsgHello, ai, {0, 0});
    EXPECT_EQ(Printed(), (Ints{51, 51, 52}));
    EXPECT_EQ(ScriptTaskPool().InUseCount(), 0);
}

// A task that ends itself inside its own run is released after the run.
TEST_F(TaskTest, ATaskEndingInsideItsRunIsReleasedAfterIt) {
    Register(R"(blob task id=60
  push Ping
  wait message new
  yield
  stoptask
)");
    AIObject* ai = NewAIObject();
    ai->SetTask(60, false);
    Deliver(kMsgPing, ai);
    EXPECT_EQ(ScriptTaskPool().InUseCount(), 0);
    EXPECT_EQ(ScriptPendingReleases(), 0);
}

// A task that suspends itself without waiting goes on after its yield at
// the next run.
TEST_F(TaskTest, AYieldWithoutAWaitGoesOnAfterItself) {
    Register(R"(blob task id=80
  push 1
  call Print
  wait suspend
  yield
  push 2
  call Print
  wait suspend
  yield
  push 0
  taskreturn
)");
    AIObject* ai = NewAIObject();
    ai->SetTask(80, false);
    TaskObject* task = Current(ai);
    ASSERT_NE(task, nullptr);
    EXPECT_TRUE(task->Suspended());
    EXPECT_FALSE(task->Waiting());
    task->Run(0, nullptr, nullptr);
    EXPECT_EQ(Printed(), (Ints{1, 2}));
    task->Run(0, nullptr, nullptr);
    EXPECT_EQ(ScriptTaskPool().InUseCount(), 0);
}

// Starting a child under a task that has one already (from another AI
// object's script) ends the old child's subtree instead of losing it.
TEST_F(TaskTest, ANewChildReplacesTheOldOneWithItsSubtree) {
    Register(R"(blob task id=90
  starttask 91 child
  push 0
  taskreturn
)");
    Register(R"(blob task id=91
  push 91
  call Print
  push Go
  wait message new
  yield
  push 0
  taskreturn
)");
    Register(R"(blob class id=92 variables=1
state 0
  handler Ping start
start:
  loadobjvar 0
  starttask 91 object child
  stop
)");
    AIObject* worker = NewAIObject();
    worker->SetTask(90, false);
    AIObject* boss = NewAIObject();
    boss->SetStateMachine(92, false);
    boss->Variables().cells[0] = worker->m_handle;
    EXPECT_EQ(ScriptTaskPool().InUseCount(), 2);
    Deliver(kMsgPing, boss);
    EXPECT_EQ(Printed(), (Ints{91, 91}));
    EXPECT_EQ(ScriptTaskPool().InUseCount(), 2) << "the old child went";
    EXPECT_EQ(tavimessman::RegistrationPool().InUseCount(), 2) << "the boss's handler and the new child's wait";
    Deliver(kMsgGo, worker);
    EXPECT_EQ(ScriptTaskPool().InUseCount(), 0) << "the child returned to its parent, which returned";
}

// Unknown task ids create nothing.
TEST_F(TaskTest, UnknownDefinitionsCreateNothing) {
    Plain(70, 0);
    Register(R"(blob task id=71
  starttask 999
  starttask 999 child
  push 71
  call Print
  push Go
  wait message new
  yield
  push 0
  taskreturn
)");
    AIObject* ai = NewAIObject();
    ai->SetTask(999, false);
    EXPECT_EQ(ai->GetRootTask(), nullptr);
    ai->SetTask(71, false);
    EXPECT_EQ(Printed(), (Ints{71}));
    EXPECT_EQ(ScriptTaskPool().InUseCount(), 1);
    ai->SetTask(998, false);
    EXPECT_EQ(ScriptTaskPool().InUseCount(), 1) << "the tree it had stays";
}

}  // namespace

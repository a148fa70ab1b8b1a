/*
 * Runs whole scripts through the state machine, thread, task, message and performance objects
 * together, and judges them by the integers they print. The first test sends one AI object a
 * series of messages, each step starting from the state the last one left. The second follows a
 * performance from the request, through the animation ends, to the finish message handled by the
 * entity's AI object. Blobs are registered before anything refers to their ids.
 */
#include "script/objects/pobject.h"
#include "script/objects/script_objects.h"
#include "script/objects/state_machine_object.h"
#include "script/messaging/tavimessman.h"
#include "script/script_objects_fixture.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

#include <vector>

namespace {

using Ints = std::vector<int>;

// A level trigger's script: a state machine with a thread and a task.
// Ping: the machine answers in a handler (1), changes state (2, and posts
// Pong to itself), its thread answers too (3); the state it changed to
// answers Pong (4). The task waits for Go, is interrupted by Hello on the
// way (5), starts a child that returns 6 and prints what came back.
const char* const kTriggerClass = R"(blob class id=0x100
state 0
  entry start
  handler Ping ping
state 1
  entry changed
  handler Pong pong
start:
  push 0x101 1
  call CreateThread
  pop
  stop
ping:
  push 1
  call Print
  gotostate 1
changed:
  push 2
  call Print
  push 40
  call GetMyAIObject
  post Pong current
  stop
pong:
  loadframe 3
  call Print
  stop
)";

const char* const kTriggerThread = R"(blob datafile id=0x101
state 0
  handler Ping ping
ping:
  push 3
  call Print
  stop
)";

// `jump wait` skips the interrupt body, so the 5 is printed only when Hello arrives. The body ends
// in `stop` without ending the task, which stays at its yield for Go.
const char* const kTriggerTask = R"(blob task id=0x102
  push Hello
  wait interrupt new
  interrupt any 0
  jump wait
  push 5
  call Print
  stop
wait:
  pop
  push Go
  wait message new
  yield
  starttask 0x103 child
  call GetTaskReturnRegister
  call Print
  push 0
  taskreturn
)";

// There is no wait or yield here, so a single delivery of Go carries the parent through to its
// Print.
const char* const kChildTask = R"(blob task id=0x103
  push 6
  taskreturn
)";

class Actor : public GameEntity {
public:
    int UsesAsset(GodID) override { return 0; }
    // Looks the handle up on each call instead of keeping a pointer, so a destroyed AI object
    // gives null.
    AIObject* GetAIObject() override { return AIObject::Resolve(ai); }
    int PlayAnim(std::uint32_t key, int, int, int, float, float, float) override {
        played.push_back(static_cast<int>(key));
        // Nonzero means that the animation started; 0 would count as a failure.
        return 1;
    }
    ObjectHandle ai = 0;
    Ints played;
};

class EndToEndTest : public ScriptObjectsTest {};

TEST_F(EndToEndTest, ATriggersAIObjectAnswersPingThroughHandlerStateChangeAndThread) {
    Register(kTriggerClass);
    Register(kTriggerThread);
    Register(kTriggerTask);
    Register(kChildTask);
    AIObject* trigger = NewAIObject(0);
    trigger->SetStateMachine(0x100, false);
    trigger->SetTask(0x102, false);
    // State 0's entry code creates the thread, so it is there as soon as SetStateMachine returns.
    ASSERT_NE(trigger->GetStateMachine()->FindThread(1), nullptr);

    Deliver(kMsgPing, trigger, {}, 20);
    // The new state's entry code prints 2 before the thread gets its turn at the same Ping. The 40
    // is the value posted with Pong, read back at frame 3.
    EXPECT_EQ(Printed(), (Ints{1, 2, 3, 40})) << "Pong, posted in the pass, is answered in the same frame";
    EXPECT_EQ(trigger->GetStateMachine()->CurrentIndex(), 1);

    Printed().clear();
    Deliver(kMsgHello, trigger, {0, 0});
    Deliver(kMsgHello, trigger, {0, 0});
    EXPECT_EQ(Printed(), (Ints{5, 5})) << "the waiting task is interrupted and keeps waiting";
    Deliver(kMsgGo, trigger);
    EXPECT_EQ(Printed(), (Ints{5, 5, 6})) << "the child's value came back to the task";
    EXPECT_EQ(trigger->GetCurrentTask(), nullptr);
    EXPECT_EQ(ScriptTaskPool().InUseCount(), 0);

    // The trigger's end takes the machine, its thread and its handlers.
    trigger->Destroy();
    EXPECT_EQ(ScriptStateMachinePool().InUseCount(), 0);
    EXPECT_EQ(tavimessman::RegistrationPool().InUseCount(), 0);
}

TEST_F(EndToEndTest, APerformanceOnATestEntityPostsPerformanceFinished) {
    Register(R"(blob class id=0x200
state 0
  handler PerformanceFinished done
done:
  push 9
  call Print
  stop
)");
    Register(R"(blob performance id=3
  playlist 0 11 12
  push 1
  playloop 0 13
  endperf finish
)");
    EntityHandleTableClear();
    Actor actor;
    EntityHandleAllocate(&actor);
    AIObject* ai = NewAIObject();
    ai->SetOwner(&actor, eAIOwnerEntity);
    ai->SetStateMachine(0x200, false);
    // The link is needed both ways: through this handle the player finds the AI object that
    // receives its finish message.
    actor.ai = ai->m_handle;
    auto* player = static_cast<PObject*>(CreateScriptObject(eHandlePObject));
    ASSERT_NE(player, nullptr);
    player->Init(&actor, 2);
    EXPECT_EQ(player->GetAIObject(), ai);
    player->RequestPerformance(3, nullptr, nullptr, 0, 0, 0, 0, 0);
    player->UpdatePerformance(1.0f);
    // The update already played 11, 12 and the first 13. With a loop count of 1, one animation end
    // finishes the performance.
    player->OnPerformanceDone(0, 0);
    Tick();
    EXPECT_EQ(actor.played, (Ints{11, 12, 13}));
    EXPECT_EQ(Printed(), (Ints{9}));
    DestroyScriptObject(player);
    // The actor is a local, so its slot is given back before the actor goes out of scope.
    EntityHandleTableSlotFree(actor.GetHandle());
}

}  // namespace

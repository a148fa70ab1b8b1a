/*
 * Checks how script objects are created, pooled and released, along with the global registers and
 * blocks that scripts use. Most tests create objects or run a small script, then compare printed
 * values and pool use counts with what should remain. The pools and registers are shared state, so
 * tests that fill or resize them also put them back. Release is the subtle part: an object
 * destroyed by its own running code must keep its memory until the outermost run ends.
 */
#include "script/objects/pobject.h"
#include "script/vm/script_debug.h"
#include "script/vm/script_global_registers.h"
#include "script/objects/script_objects.h"
#include "script/objects/state_machine_object.h"
#include "script/objects/task_object.h"
#include "script/messaging/tavimessman.h"
#include "script/script_objects_fixture.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

#include <cstring>
#include <limits>
#include <vector>

namespace {

using Ints = std::vector<int>;

class ScriptObjectsModuleTest : public ScriptObjectsTest {};

TEST_F(ScriptObjectsModuleTest, ObjectsTakeTheirSerialsFromOneCounterAndKindsHaveTheirPools) {
    auto* machine = CreateScriptObject(eHandleStateMachine);
    auto* task = CreateScriptObject(eHandleTask);
    AIObject* ai = NewAIObject();
    auto* player = CreateScriptObject(eHandlePObject);
    ASSERT_TRUE(machine && task && ai && player);
    // NewAIObject draws from the same counter as CreateScriptObject, so the AI object takes +2 and
    // the player lands on +3.
    EXPECT_EQ(task->GetSerial(), machine->GetSerial() + 1);
    EXPECT_EQ(ai->Serial(), machine->GetSerial() + 2);
    EXPECT_EQ(player->GetSerial(), machine->GetSerial() + 3);
    EXPECT_NE(machine->AsStateMachine(), nullptr);
    EXPECT_NE(task->AsTask(), nullptr);
    EXPECT_NE(player->AsPObject(), nullptr);
    EXPECT_EQ(CreateScriptObject(eHandleAIObject), nullptr) << "AI objects have their own creator";
    EXPECT_EQ(CreateScriptObject(0), nullptr);
    EXPECT_EQ(ResolveScriptObject(task->m_handle), task);

    ObjectHandle taskHandle = task->m_handle;
    DestroyScriptObject(task);
    EXPECT_EQ(ResolveHandle(taskHandle), nullptr);
    EXPECT_EQ(ScriptTaskPool().InUseCount(), 0);

    // Exhausted pools give none.
    std::vector<ScriptObject*> players{player};
    while (ScriptObject* p = CreateScriptObject(eHandlePObject)) players.push_back(p);
    EXPECT_EQ(players.size(), 100u);
    for (ScriptObject* p : players) DestroyScriptObject(p);
    EXPECT_EQ(ScriptPObjectPool().InUseCount(), 0);
}

TEST_F(ScriptObjectsModuleTest, BlocksComeFromTheFirstPoolThatFitsAndHasRoom) {
    // The pools hold blocks of 32, 128 and 384 bytes. A request of 32 still fits pool 0 while 33
    // moves on to pool 1; 385 fits nowhere, and zero or negative sizes give null.
    const struct {
        int bytes;
        int pool;
    } cases[] = {{1, 0}, {32, 0}, {33, 1}, {128, 1}, {200, 2}, {384, 2}, {385, -1}, {0, -1}, {-4, -1}};
    for (const auto& c : cases) {
        void* block = ScriptAllocBlock(c.bytes);
        if (c.pool < 0) {
            EXPECT_EQ(block, nullptr) << c.bytes;
            continue;
        }
        ASSERT_NE(block, nullptr) << c.bytes;
        EXPECT_TRUE(ScriptBlockPool(c.pool).Contains(block)) << c.bytes;
        const auto* bytes = static_cast<const unsigned char*>(block);
        for (int i = 0; i < c.bytes; ++i) ASSERT_EQ(bytes[i], 0) << "blocks start cleared";
        ScriptFreeBlock(block);
    }
    // A 40-byte block while the 32-byte pool is spent, and after that the
    // 384-byte pool for what the 128-byte one cannot give.
    std::vector<void*> small;
    while (!ScriptBlockPool(0).IsExhausted()) small.push_back(ScriptAllocBlock(8));
    void* forty = ScriptAllocBlock(40);
    EXPECT_TRUE(ScriptBlockPool(1).Contains(forty));
    // Eight bytes would fit pool 0, but that one is spent, so the request moves up.
    // ScriptFreeBlock gets just the pointer, with no size or pool number, and must still return
    // this block to pool 1.
    void* eight = ScriptAllocBlock(8);
    EXPECT_TRUE(ScriptBlockPool(1).Contains(eight)) << "the next pool that fits";
    for (void* b : small) ScriptFreeBlock(b);
    ScriptFreeBlock(forty);
    ScriptFreeBlock(eight);
    int local = 0;
    ScriptFreeBlock(&local);  // memory of no pool is left alone
    // Zero in use in each pool shows that every block went back to the pool it came from and that
    // freeing `local` did not disturb a count.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ScriptBlockPool(i).InUseCount(), 0);
}

// Index 0-100 only: outside, reads give 0 and writes change nothing.
TEST_F(ScriptObjectsModuleTest, GlobalRegisters) {
    const std::uint32_t name[2] = {0xA, 0xB};
    // Type 3 stores both words. Reading the register as type 0 then yields the first word, 0xA,
    // and reading it as type 3 yields 0xB as the second.
    SetGlobalRegister(5, 3, name);
    std::uint32_t out[2] = {0, 0};
    GetGlobalRegister(5, 0, out);
    EXPECT_EQ(out[0], 0xAu) << "a god name read as a word gives its first word";
    GetGlobalRegister(5, 3, out);
    EXPECT_EQ(out[1], 0xBu);
    EXPECT_EQ(GlobalRegisterType(5), 3);
    const std::uint32_t seven[2] = {7, 0};
    SetGlobalRegister(5, 9, seven);
    EXPECT_EQ(GlobalRegisterType(5), 3) << "a type outside 0-3 writes nothing";
    for (int index : {-1, 101, 5000}) {
        SetGlobalRegister(index, 1, seven);
        // Filled with 99 so that a read which left the output untouched could not pass for one
        // that wrote 0.
        std::uint32_t r[2] = {99, 99};
        GetGlobalRegister(index, 3, r);
        EXPECT_EQ(r[0], 0u) << index;
        EXPECT_EQ(r[1], 0u) << index;
    }
    // 100 is the last valid index, next to the refused 101.
    SetGlobalRegister(100, 1, seven);
    GetGlobalRegister(100, 1, out);
    EXPECT_EQ(out[0], 7u);
    ScriptObjectsClear();
    GetGlobalRegister(100, 1, out);
    EXPECT_EQ(out[0], 0u) << "restart clears them";

    // Through the natives, from a script.
    Register(R"(blob class id=1
state 0
  entry e
e:
  push 200 9
  call SetRegisterInt
  push 200
  call GetRegisterInt
  call Print
  push 3 0x11 0x22
  call SetRegisterGodName
  push 3
  call GetRegisterInt
  call Print
  push 3
  call GetRegisterOther
  call Print
  stop
)");
    NewAIObject()->SetStateMachine(1, false);
    // Index 200 is out of range, so the write of 9 is dropped and the read gives 0. Register 3
    // holds the god name 0x11 0x22, and both one-word reads return its first word.
    EXPECT_EQ(Printed(), (Ints{0, 0x11, 0x11}));
}

// A state machine set up on an AI object without a task posts
// "Initialize" once; with a task it does not; an unknown class changes
// nothing.
TEST_F(ScriptObjectsModuleTest, InitializeIsPostedOnlyWithoutTheOtherHalf) {
    Register(R"(blob class id=2 variables=3
state 0
  handler Initialize init
init:
  push 1
  call Print
  stop
)");
    // The task has to be still waiting when the machine is set up. One that returned at once would
    // leave the AI object without a task, and Initialize would be posted after all.
    Register("blob task id=3\n  push Go\n  wait message new\n  yield\n  push 0\n  taskreturn\n");
    AIObject* plain = NewAIObject();
    plain->SetStateMachine(2, true);
    AIObject* withTask = NewAIObject();
    withTask->SetTask(3, false);
    withTask->SetStateMachine(2, true);
    Tick();
    EXPECT_EQ(Printed(), (Ints{1}));
    Tick();
    // A second tick prints nothing more, so the message was consumed and not posted again.
    EXPECT_EQ(Printed(), (Ints{1})) << "once";

    StateMachineObject* machine = plain->GetStateMachine();
    plain->SetStateMachine(404, true);
    EXPECT_EQ(plain->GetStateMachine(), machine) << "an unknown class creates nothing and keeps what was there";
    EXPECT_EQ(plain->Variables().count, 3u);
    // Two machines with one Initialize handler each, plus the task's wait for Go, make 3.
    EXPECT_EQ(tavimessman::RegistrationPool().InUseCount(), 3) << "no Initialize for class 404";
}

// The script destroys its own trigger's AI object in the middle of a
// handler: the AI object is gone at once, the machine's code runs to its
// end and changes state on memory that is still its own, and everything is
// released after the outermost run.
TEST_F(ScriptObjectsModuleTest, AnObjectReleasedDuringItsOwnRunIsReleasedAfterTheRun) {
    // The order in `die` matters: `storestatic` and `gotostate` come after DestroySelf, so they
    // work on a machine whose owner is already gone. GetMyAIObject must by then give 0.
    Register(R"(blob class id=4 variables=2 locals=2
state 0
  handler Ping die
state 1
  entry after
die:
  push 1
  storeobjvar 0
  push 0
  call DestroySelf
  push 7
  storestatic 0
  call GetMyAIObject
  call Print
  push 8
  call Print
  gotostate 1
after:
  push 9
  call Print
  stop
)");
    AIObject* ai = NewAIObject(0);
    // Copied now because `ai` must not be read after Ping is delivered; by then the object has
    // been released.
    ObjectHandle handle = ai->m_handle;
    ai->SetStateMachine(4, false);
    EXPECT_EQ(ScriptAIObjectPool().InUseCount(), 1);
    // Two variables and two locals take one block each, both small enough for the 32-byte pool.
    EXPECT_EQ(ScriptBlockPool(0).InUseCount(), 2) << "variables and locals";
    Deliver(kMsgPing, ai, {}, 20);
    EXPECT_EQ(Printed(), (Ints{0, 8, 9})) << "no AI object after DestroySelf; the run went on";
    EXPECT_EQ(AIObject::Resolve(handle), nullptr);
    // The delayed releases were carried out before Deliver returned, with no Tick needed.
    EXPECT_EQ(ScriptPendingReleases(), 0);
    EXPECT_EQ(ScriptAIObjectPool().InUseCount(), 0);
    EXPECT_EQ(ScriptStateMachinePool().InUseCount(), 0);
    EXPECT_EQ(ScriptBlockPool(0).InUseCount(), 0);
    EXPECT_EQ(tavimessman::RegistrationPool().InUseCount(), 0);
}

// An entity's DestroySelf marks soldiers dead and destroys the entity.
TEST_F(ScriptObjectsModuleTest, DestroyingAnEntityOwner) {
    // The soldier is a local variable, so its memory must not be freed by the entity system when
    // DestroyOwner runs.
    struct Soldier : GameEntity {
        int UsesAsset(GodID) override { return 0; }
    } soldier;
    soldier.SetKindWord(0x20);
    // Already on its way out: the entity system keeps its memory alone.
    soldier.SetState(eEntityDestroyPending);
    AIObject* ai = NewAIObject();
    ai->SetOwner(&soldier, eAIOwnerEntity);
    ai->DestroyOwner(5);
    EXPECT_TRUE(soldier.HasState(eEntityDead));
    EXPECT_NE(AIObject::Resolve(ai->m_handle), nullptr) << "the entity's end releases its AI object, not the script";
}

// Restart reports what is still held; stop destroys the pools.
TEST_F(ScriptObjectsModuleTest, CheckAllocationsReportsHeldObjects) {
    // The last report outlives the call that made it, so it is blanked before each check that
    // expects silence. Otherwise older text would be compared.
    ScriptDebugReport("");
    CheckAllocations();
    EXPECT_STREQ(ScriptDebugLastReport(), "");
    AIObject* ai = NewAIObject();
    CheckAllocations();
    EXPECT_STREQ(ScriptDebugLastReport(), "CheckAllocations");
    ai->Destroy();
    ScriptDebugReport("");
    CheckAllocations();
    EXPECT_STREQ(ScriptDebugLastReport(), "");
}

// The pool-size object's sizes; nonsense counts as 0.
TEST_F(ScriptObjectsModuleTest, TaskPoolSizesFromTheLevel) {
    // The second value is the number of inputs per task: 10 tasks at 2.5 give 25 inputs. Task
    // trees match the task count.
    ScriptObjectsSetTaskPoolSizes(10, 2.5f);
    ScriptObjectsCreatePools();
    EXPECT_EQ(ScriptTaskPool().Capacity(), 10);
    EXPECT_EQ(ScriptTaskTreePool().Capacity(), 10);
    EXPECT_EQ(ScriptTaskInputPool().Capacity(), 25);
    // NaN compares false with every number, so a plain test for negative values would let it
    // through, and converting it to an integer is undefined in C++.
    ScriptObjectsSetTaskPoolSizes(-3, std::numeric_limits<float>::quiet_NaN());
    ScriptObjectsCreatePools();
    EXPECT_EQ(ScriptTaskPool().Capacity(), 0);
    EXPECT_EQ(ScriptTaskInputPool().Capacity(), 0);
    // A pool of capacity 0 behaves like an exhausted one: creation returns null.
    EXPECT_EQ(CreateScriptObject(eHandleTask), nullptr);
    // Start brings back the default sizes, 125 tasks and 375 inputs, or three per task. They take
    // effect when the pools are created again.
    ScriptObjectsStart();
    ScriptObjectsCreatePools();
    EXPECT_EQ(ScriptTaskPool().Capacity(), 125);
    EXPECT_EQ(ScriptTaskInputPool().Capacity(), 375);
}

}  // namespace

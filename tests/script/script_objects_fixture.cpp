#include "script_objects_fixture.h"

#include "framework/level_load.h"
#include "script/messaging/message_trigger_services.h"
#include "script/objects/script_action_queue.h"
#include "script/natives/core/script_core_natives.h"
#include "script/image/script_image.h"
#include "script/objects/script_objects.h"
#include "script/image/script_resources.h"
#include "script/messaging/tavimessman.h"
#include "script/messaging/tavitimer.h"

// Messages, natives and functions are numbered separately, so Tick, PrintInt and Double all have
// index 0. The numbers must agree with kObjectsDefines and with the ObjectsMessage enum.
const char* const kObjectsImage = R"(image
message Tick index=0 args=1
message Ping index=1
message Pong index=2 args=1
message Initialize index=3
message PerformanceFinished index=4
message CoverTransitionFinished index=5
message Hello index=6 args=2
message Go index=7
message Targeted index=8 class=2
native PrintInt index=0
native CreateThread index=1
native DestroySelf index=2
native GetTaskReturnRegister index=3
native GetMyAIObjectPointer index=4
native GetThisStateMachinePointer index=5
native RemoveInterrupt index=6
native GetGlobalRegister_AsInt index=7
native SetGlobalRegister_AsInt index=8
native GetWakeUpMessageID index=9
native SetGlobalRegister_AsGodName index=10
native GetGlobalRegister_AsOther index=11
function Double index=0 args=1 results=1
function Note index=1 args=1
)";

// Some names differ from the image, such as Print for PrintInt; the number ties the two together.
const char* const kObjectsDefines = R"(define Tick 0
define Ping 1
define Pong 2
define Initialize 3
define PerformanceFinished 4
define CoverTransitionFinished 5
define Hello 6
define Go 7
define Targeted 8
define Print 0
define CreateThread 1
define DestroySelf 2
define GetTaskReturnRegister 3
define GetMyAIObject 4
define GetThisStateMachine 5
define RemoveInterrupt 6
define GetRegisterInt 7
define SetRegisterInt 8
define GetWakeUpMessage 9
define SetRegisterGodName 10
define GetRegisterOther 11
define Double 0
define Note 1
)";

namespace {

std::vector<int> g_printed;
// The script only passes triggers around; these stand for them without
// being built (a real trigger joins the level's tables).
alignas(Trigger) unsigned char g_triggerBytes[kTestTriggers][sizeof(Trigger)];
Trigger* TriggerToken(int i) { return reinterpret_cast<Trigger*>(g_triggerBytes[i]); }
ObjectHandle g_triggerObjects[kTestTriggers] = {};

// Compares addresses without reading the trigger, as the bytes hold no built object. Token 2 gives
// slot 22; a null or foreign pointer gives -1.
int SlotOf(const Trigger* trigger) {
    for (int i = 0; i < kTestTriggers; ++i)
        if (trigger == TriggerToken(i)) return 20 + i;
    return -1;
}

}  // namespace

std::vector<int>& Printed() { return g_printed; }
Trigger* TestTrigger(int i) { return TriggerToken(i); }
void SetTestTriggerAIObject(int i, ObjectHandle ai) { g_triggerObjects[i] = ai; }

void ScriptObjectsTest::SetUp() {
    ScriptTest::SetUp();
    g_printed.clear();
    for (ObjectHandle& h : g_triggerObjects) h = 0;
    MessageTriggerServices services;
    services.proximitySlot = SlotOf;
    // The inverse of SlotOf: slot 21 gives token 1, while 19 and 24 give null.
    services.triggerOfSlot = [](int slot) {
        return slot >= 20 && slot < 20 + kTestTriggers ? TriggerToken(slot - 20) : nullptr;
    };
    services.aiObject = [](const Trigger* t) {
        int s = SlotOf(t);
        return s < 0 ? nullptr : AIObject::Resolve(g_triggerObjects[s - 20]);
    };
    SetMessageTriggerServices(services);
    SetScriptPrintHook([](ObjectHandle, bool, ScriptCell value) { g_printed.push_back(CellToInt(value)); });
    ScriptObjectsStart();
    tavimessman::Start();
    ScriptActionQueue::Start();
    tavitimer::Start();
    ScriptObjectsCreatePools();
    LevelRunning = 0;
    ASSERT_TRUE(InstallImage(kObjectsImage));
}

void ScriptObjectsTest::TearDown() {
    // Stops in the reverse of the start order. The blobs are dropped after the objects that run
    // their code have been stopped.
    tavitimer::Stop();
    ScriptActionQueue::Stop();
    tavimessman::Stop();
    ScriptObjectsStop();
    for (RegisteredBlob& r : m_blobs) r.Drop();
    m_blobs.clear();
    SetScriptPrintHook(nullptr);
    SetMessageTriggerServices(MessageTriggerServices{});
    ScriptTest::TearDown();
}

const ScriptBlob* ScriptObjectsTest::Register(const std::string& source) {
    return RegisteredBlob::Register(source, kObjectsDefines, m_blobs);
}

// Links both ways: the object gets the trigger as owner, and the table lets the aiObject service
// find the object from the trigger. A negative trigger skips both.
AIObject* ScriptObjectsTest::NewAIObject(int trigger) {
    AIObject* ai = AIObject::Resolve(AIObject::Create());
    EXPECT_NE(ai, nullptr);
    if (ai && trigger >= 0) {
        ai->SetOwner(TestTrigger(trigger), eAIOwnerTrigger);
        SetTestTriggerAIObject(trigger, ai->m_handle);
    }
    return ai;
}

// A negative message posts nothing and just drains the queue, which is how Tick uses it. A null
// target makes the message a broadcast with target handle 0.
void ScriptObjectsTest::Deliver(int message, AIObject* target, const std::vector<ScriptCell>& args, int triggerSlot) {
    if (message >= 0) {
        ObjectHandle h = tavimessman::BuildMessage(message, target ? target->m_handle : 0, 0, triggerSlot, 0,
                                                   target == nullptr, args.empty() ? nullptr : args.data(),
                                                   static_cast<int>(args.size()));
        ASSERT_NE(h, 0u);
        ASSERT_TRUE(ScriptActionQueue::Enqueue(0, eActionDeliverMessage, h, true, false));
    }
    ScriptActionQueue::Tick(1.0f);
}

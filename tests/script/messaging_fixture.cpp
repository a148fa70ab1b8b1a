#include "messaging_fixture.h"

#include "framework/level_load.h"
#include "script/messaging/message_trigger_services.h"
#include "script/objects/script_action_queue.h"
#include "script/image/script_image.h"
#include "script/messaging/tavimessman.h"
#include "script/messaging/tavitimer.h"

#include <utility>

// The indices must agree with FixtureMessage in the header. The last record has index -1, and
// kUnplaced (6) is its position in this list counted from 0.
const char* const kMessagingImage = R"(image
message Tick index=0 args=1
message Ping index=1
message Three index=2 args=3
message Ten index=3 args=10
message Hello index=4 args=1
message AnimBankLoaded index=5
message - index=-1
native RegisterTimer index=0
native UnregisterTimerByMessage index=1
)";

namespace {

std::vector<std::string> g_log;
// The script only passes triggers around; these stand for them without
// being built (a real trigger joins the level's tables).
alignas(Trigger) unsigned char g_triggerBytes[kFakeTriggers][sizeof(Trigger)];
// Only the address means anything: no Trigger lives in these bytes, so compare or pass the pointer
// but do not read through it.
Trigger* TriggerToken(int i) { return reinterpret_cast<Trigger*>(g_triggerBytes[i]); }
const std::uint8_t* g_filterLists[kFakeTriggers] = {};

// Token 2 gives slot 12; null or a foreign pointer gives -1.
int SlotOf(const Trigger* trigger) {
    for (int i = 0; i < kFakeTriggers; ++i)
        if (trigger == TriggerToken(i)) return 10 + i;
    return -1;
}

}  // namespace

std::vector<std::string>& DeliveryLog() { return g_log; }

std::string Name(const ScriptMessage* message) {
    return message && message->definition && message->definition->name ? message->definition->name : "?";
}

// Copies the cells, so a test can check them after the delivery. Unlike Name, it needs a message
// that is not null.
std::vector<ScriptCell> Args(const ScriptMessage* message) {
    if (!message->args) return {};
    return std::vector<ScriptCell>(message->args, message->args + message->definition->argCount);
}

FakeAIObject::FakeAIObject(std::string n) : name(std::move(n)) { m_handle = AllocHandle(this, eHandleAIObject); }

FakeAIObject::~FakeAIObject() { FreeHandle(m_handle); }

// Logs before forwarding, so "ai<Ping" comes ahead of the machine's own "machine:Ping".
// lastScratch holds the address, not a copy.
void FakeAIObject::DeliverMessage(ScriptMessage* message, MessageRegistration* scratch) {
    g_log.push_back(name + "<" + Name(message));
    lastScratch = scratch;
    if (machine) {
        scratch->owner = machine->m_handle;
        machine->HandleMessage(message, scratch);
    }
}

FakeScriptObject::FakeScriptObject(std::string n, HandleKind kind, AIObject* object, int s)
    : name(std::move(n)), ai(object), serial(s) {
    m_kind = kind;
    m_handle = AllocHandle(static_cast<ScriptObject*>(this), kind);
}

FakeScriptObject::~FakeScriptObject() { FreeHandle(m_handle); }

void FakeScriptObject::HandleMessage(ScriptMessage* message, MessageRegistration*) {
    g_log.push_back(name + ":" + Name(message));
    lastArgs = Args(message);
    if (onMessage) onMessage(message);
}

// Logs in the same form as HandleMessage; lastForce, which starts at -1 and is written only here,
// tells the two apart.
void FakeScriptObject::Run(int force, void* input, ScriptMessage* message) {
    g_log.push_back(name + ":" + Name(message));
    lastForce = force;
    lastInput = input;
    lastArgs = Args(message);
    if (onMessage) onMessage(message);
}

Trigger* FakeTrigger(int i) { return TriggerToken(i); }
// Takes the trigger's index 0 to 3, not its slot, and keeps the pointer, so the list must outlive
// its use.
void SetFakeFilterList(int trigger, const std::uint8_t* list) { g_filterLists[trigger] = list; }

int FakeCallback::Register(int messageIndex, int matchParam, int filterMode) {
    return tavimessman::RegisterCallback(this, Call, messageIndex, matchParam, filterMode);
}

int RegisterTriggerCallback(Trigger* trigger, int messageIndex, int matchParam, int filterMode) {
    auto call = [](void*, ScriptMessage* message) {
        g_log.push_back("cb:" + Name(message));
        return 1;
    };
    return tavimessman::RegisterCallback(trigger, call, messageIndex, matchParam, filterMode);
}

// self is the object that Register passed, so it must live as long as its registration. The log,
// lastArgs and calls are updated before the hook runs, so the hook sees them current.
int FakeCallback::Call(void* self, ScriptMessage* message) {
    auto* c = static_cast<FakeCallback*>(self);
    g_log.push_back(c->name + ":" + Name(message));
    c->lastArgs = Args(message);
    ++c->calls;
    if (c->onMessage) c->onMessage(message);
    return c->result;
}

void MessagingTest::SetUp() {
    ScriptTest::SetUp();
    g_log.clear();
    for (auto& list : g_filterLists) list = nullptr;
    MessageTriggerServices services;
    services.proximitySlot = SlotOf;
    services.triggerOfSlot = [](int slot) { return slot >= 10 && slot < 10 + kFakeTriggers ? TriggerToken(slot - 10) : nullptr; };
    services.filterList = [](const Trigger* t) { int s = SlotOf(t); return s < 0 ? nullptr : g_filterLists[s - 10]; };
    SetMessageTriggerServices(services);
    tavimessman::Start();
    ScriptActionQueue::Start();
    tavitimer::Start();
    LevelRunning = 0;
    ASSERT_TRUE(InstallImage(kMessagingImage));
}

void MessagingTest::TearDown() {
    tavitimer::Stop();
    ScriptActionQueue::Stop();
    tavimessman::Stop();
    SetMessageTriggerServices(MessageTriggerServices{});
    LevelRunning = 0;
    ScriptTest::TearDown();
}

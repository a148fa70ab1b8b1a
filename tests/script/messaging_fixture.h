#pragma once
// Fixtures of the messaging tests: the message manager, the action queue
// and the timers started over a small image, and stand-ins for the objects
// that receive messages (AI objects, state machines, tasks) and for the
// level's triggers, each writing what reaches it to one shared log.

#include "levelobjects/trigger/trigger.h"
#include "script/objects/ai_object.h"
#include "script/messaging/message_registration.h"
#include "script/messaging/script_message.h"
#include "script/objects/script_object.h"
#include "script_fixture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Message indices of the fixture image.
enum FixtureMessage : int {
    kTick = 0,     // 1 cell
    kPing = 1,     // no cells
    kThree = 2,    // 3 cells
    kTen = 3,      // 10 cells
    kHello = 4,    // 1 cell
    kBankLoaded = 5,  // "AnimBankLoaded", no cells
    kUnplaced = 6,    // the record without a place
};
extern const char* const kMessagingImage;

// What reached the stand-ins, in order: "who:Message" entries.
std::vector<std::string>& DeliveryLog();
std::string Name(const ScriptMessage* message);
std::vector<ScriptCell> Args(const ScriptMessage* message);

class FakeAIObject : public AIObject {
public:
    explicit FakeAIObject(std::string name);
    ~FakeAIObject() override;
    FakeAIObject(const FakeAIObject&) = delete;
    FakeAIObject& operator=(const FakeAIObject&) = delete;

    // Logs "name<Message", then offers the message to its machine as the
    // state machines do: the scratch registration names the handler.
    void DeliverMessage(ScriptMessage* message, MessageRegistration* scratch) override;
    ScriptObject* GetCurrentTask() const override { return currentTask; }

    std::string name;
    ScriptObject* machine = nullptr;
    ScriptObject* currentTask = nullptr;
    const MessageRegistration* lastScratch = nullptr;
};

// A state machine or a task (by kind) acting for an AI object.
class FakeScriptObject : public ScriptObject {
public:
    FakeScriptObject(std::string name, HandleKind kind, AIObject* ai, int serial = 1);
    ~FakeScriptObject() override;
    FakeScriptObject(const FakeScriptObject&) = delete;
    FakeScriptObject& operator=(const FakeScriptObject&) = delete;

    AIObject* GetAIObject() const override { return ai; }
    int GetSerial() const override { return serial; }
    void HandleMessage(ScriptMessage* message, MessageRegistration* registration) override;
    void SetReturnRegister(ScriptCell value) override { returnRegister = value; }
    void Run(int force, void* input, ScriptMessage* message) override;

    std::string name;
    AIObject* ai;
    int serial;
    ScriptCell returnRegister = 0;
    int lastForce = -1;
    void* lastInput = nullptr;
    std::vector<ScriptCell> lastArgs;
    std::function<void(ScriptMessage*)> onMessage;
};

// Triggers in proximity slots 10-13, each with an optional filter list.
constexpr int kFakeTriggers = 4;
Trigger* FakeTrigger(int i);
void SetFakeFilterList(int trigger, const std::uint8_t* list);

// A callback that logs "name:Message" and answers its result.
struct FakeCallback {
    explicit FakeCallback(std::string n) : name(std::move(n)) {}
    std::string name;
    int result = 1;
    std::function<void(ScriptMessage*)> onMessage;
    std::vector<ScriptCell> lastArgs;
    int calls = 0;
    int Register(int messageIndex, int matchParam = 0, int filterMode = 0);
    static int Call(void* self, ScriptMessage* message);
};

// A callback whose user data is a trigger, as level objects register;
// logs "cb:Message".
int RegisterTriggerCallback(Trigger* trigger, int messageIndex, int matchParam, int filterMode);

class MessagingTest : public ScriptTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

#pragma once
// Fixtures of the script object tests: the whole run-time started over a
// small image (messages, natives, one function), blobs assembled and
// registered by source, what the scripts print kept in order, and level
// triggers standing in for the trigger area (a slot, an AI object).

#include "levelobjects/trigger/trigger.h"
#include "script/objects/ai_object.h"
#include "script/image/script_blobs.h"
#include "script_fixture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Message indices of the image.
enum ObjectsMessage : int {
    kMsgTick = 0,   // 1 cell
    kMsgPing = 1,
    kMsgPong = 2,   // 1 cell
    kMsgInitialize = 3,
    kMsgPerformanceFinished = 4,
    kMsgCoverTransitionFinished = 5,
    kMsgHello = 6,  // 2 cells
    kMsgGo = 7,
    kMsgTargeted = 8,  // target-only
};

// Native and function indices of the image, and their names as every blob
// source may use them (defined after its first line).
extern const char* const kObjectsImage;
extern const char* const kObjectsDefines;

// What PrintInt printed, in order.
std::vector<int>& Printed();

// Level triggers in proximity slots 20-23; each may own an AI object.
constexpr int kTestTriggers = 4;
Trigger* TestTrigger(int i);
void SetTestTriggerAIObject(int i, ObjectHandle ai);

class ScriptObjectsTest : public ScriptTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Assembles the blob (the image's defines added after its first line),
    // relocates and registers it by its type; fails the test on a fault.
    const ScriptBlob* Register(const std::string& source);
    // A new AI object owned by test trigger i (-1: none).
    AIObject* NewAIObject(int trigger = -1);
    // Posts to the AI object (none: a broadcast) and drains the queue once.
    void Deliver(int message, AIObject* target, const std::vector<ScriptCell>& args = {}, int triggerSlot = -1);
    void Tick() { Deliver(-1, nullptr); }

private:
    std::vector<RegisteredBlob> m_blobs;
};

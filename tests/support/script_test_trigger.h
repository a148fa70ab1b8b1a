#pragma once
// A level object for trying scripts out in tests; the programs do not
// register it. When the game starts it gives itself an AI object running
// the script class its level data names, and posts one message to it, as a
// trigger posts what it sees. Its attributes (section "ScriptTestTrigger"):
// 1 the class's database id (two u32), 2 the message's name, 5 a
// performance definition record to ask for (one attribute each, at most
// four).

#include "god/god_id.h"
#include "levelobjects/trigger.h"

#include <cstdint>

class ScriptTestTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "ScriptTestTrigger";
    static constexpr std::uint32_t kConsoleSize = 128;

    ScriptTestTrigger();
    ~ScriptTestTrigger() override;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;

    std::uint32_t AIObjectHandle() const { return m_aiObject; }

    static constexpr std::uint32_t kAttrClass = 1;
    static constexpr std::uint32_t kAttrMessage = 2;
    static constexpr std::uint32_t kAttrPerformanceRecord = 5;
    static constexpr int kMessageChars = 48;
    static constexpr int kPerformanceRecords = 4;

private:
    void Start();

    CEvent m_startGame;
    GodID m_class;
    char m_message[kMessageChars] = "";
    std::uint32_t m_aiObject = 0;
    GodID m_performanceRecords[kPerformanceRecords];
    int m_performanceRecordCount = 0;
};

// Registers the class with the behaviour class registry; UnregisterBehaviorClass
// of its name takes it out again.
bool RegisterScriptTestTrigger();

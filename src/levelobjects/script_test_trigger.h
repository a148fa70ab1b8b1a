#pragma once
// A level object for trying scripts out until the level's real triggers
// exist: when the game starts it gives itself an AI object running the
// script class its level data names, and posts one message to it, as a
// trigger posts what it sees. Its attributes (section "ScriptTestTrigger"):
// 1 the class's database id (two u32), 2 the message's name. It can also
// place a performer, an animated background object standing at the
// trigger that plays one performance when the game starts: 3 its model (a
// clump of the level's banks), 4 its script class, 5 a performance
// definition record it needs (one attribute each, at most four), 6 the id
// of the performance it plays.

#include "god/god_id.h"
#include "levelobjects/trigger.h"
#include "world/entity/entity_handle.h"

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
    EntityHandle PerformerHandle() const { return m_performer; }

    static constexpr std::uint32_t kAttrClass = 1;
    static constexpr std::uint32_t kAttrMessage = 2;
    static constexpr std::uint32_t kAttrPerformerModel = 3;
    static constexpr std::uint32_t kAttrPerformerClass = 4;
    static constexpr std::uint32_t kAttrPerformanceRecord = 5;
    static constexpr std::uint32_t kAttrPerformance = 6;
    static constexpr int kMessageChars = 48;
    static constexpr int kPerformanceRecords = 4;

private:
    void Start();
    void StartPerformer();

    CEvent m_startGame;
    GodID m_class;
    char m_message[kMessageChars] = "";
    std::uint32_t m_aiObject = 0;
    GodID m_performerModel;
    GodID m_performerClass;
    GodID m_performanceRecords[kPerformanceRecords];
    int m_performanceRecordCount = 0;
    std::int32_t m_performance = -1;
    EntityHandle m_performer = 0;
};

// Registers the class with the behaviour class registry (at start-up).
bool RegisterScriptTestTrigger();

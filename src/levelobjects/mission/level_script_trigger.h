#pragma once
// The level's own script host: a trigger whose script class runs the
// mission (it gets "Initialize" when the game starts) and owns the
// objectives' message registrations. It asks for the level's script text
// lists, and keeps one message list of its own.

#include "levelobjects/trigger/trigger.h"

#include <cstdint>

class LevelScriptTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "LevelScriptTrigger";
    static constexpr std::uint32_t kConsoleSize = Trigger::kConsoleSize;
    // The level script's data record (a text list), asked for by every one.
    static constexpr GodID kScriptDataRecord{0x813f5c23, 0x3db0f0c5};
    static constexpr int kScriptDataType = 49;

    LevelScriptTrigger();
    ~LevelScriptTrigger() override;

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return 30; }

    MessageList* m_messageList = nullptr;
};

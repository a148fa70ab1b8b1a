#pragma once
// A trigger that fades a stream channel out and stops its stream when
// anything enters.

#include "levelobjects/trigger/trigger.h"

class StopSoundStreamTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "StopSoundStreamTrigger";
    static constexpr std::uint32_t kConsoleSize = 0x100;

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return 15; }
    void OnEnterReaction(GameEntity* entity) override;

    std::int32_t m_channel = 0;
    std::int32_t m_fadeTime = 1;  // never below 1
};

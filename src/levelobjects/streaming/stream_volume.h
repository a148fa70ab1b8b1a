#pragma once
// A trigger that changes the eight output gains of a stream channel when
// the player enters (they are also what an unduck returns to).

#include "levelobjects/sound/level_sound.h"
#include "levelobjects/trigger/trigger.h"

class StreamVolume : public Trigger {
public:
    static constexpr const char* kClassName = "StreamVolume";
    static constexpr std::uint32_t kConsoleSize = 0x140;

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return 14; }
    void OnEnterReaction(GameEntity* entity) override;

    std::int32_t m_channel = 0;
    std::int32_t m_volume[kStreamGains] = {};
    std::int32_t m_fadeTime[kStreamGains] = {};
};

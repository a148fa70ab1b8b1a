#pragma once
// A trigger that starts a streamed sound when the player enters, with a
// gain and a fade time for each of the stream channel's eight outputs;
// "once" means once per attempt.

#include "god/god_id.h"
#include "levelobjects/sound/level_sound.h"
#include "levelobjects/trigger/trigger.h"

class StreamTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "StreamTrigger";
    static constexpr std::uint32_t kConsoleSize = 0x140;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;
    int GetTriggerType() const override { return 12; }
    void OnEnterReaction(GameEntity* entity) override;

    GodID m_alias;
    std::int32_t m_volume[kStreamGains] = {};  // percent
    std::int32_t m_fadeTime[kStreamGains] = {};
    std::uint32_t m_once = 0;
};

// Sets output i of a channel to move toward a gain over `fadeTime` sound
// updates; a time of 0 or less jumps there at once.
void StreamSetGain(StreamChannelState& channel, int output, float gain, std::int32_t fadeTime);
// A percent attribute that arrives as a float, truncated to a whole number
// (saturating; NaN gives 0).
std::int32_t TruncatedPercent(float value);

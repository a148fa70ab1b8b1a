/*
 * Starts a stream alias on entry and then shapes its channel's output gains. Level data fills the
 * percents and fade times, the entry reaction combines them with the alias's own volume, and
 * StreamSetGain writes the result into the channel. The played flag limits a "once" trigger until
 * a restart begins and clears it.
 */
#include "levelobjects/streaming/stream_trigger.h"

#include <algorithm>
#include <cmath>

std::int32_t TruncatedPercent(float value) {
    // NaN is the one value unequal to itself. It and the out-of-range values are caught first
    // because casting them to an integer is undefined.
    if (!(value == value)) return 0;
    if (value >= 2147483647.0f) return 2147483647;
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<std::int32_t>(value);
}

void StreamSetGain(StreamChannelState& channel, int output, float gain, std::int32_t fadeTime) {
    channel.target[output] = gain;
    if (fadeTime > 0) {
        // The step is the share covered per update: a time of 20 gives 0.05.
        channel.step[output] = 1.0f / static_cast<float>(fadeTime);
    } else {
        channel.step[output] = 1.0f;
        channel.current[output] = gain;
    }
}

void StreamTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const std::uint32_t id = it.Id();
        if (id == 1) {
            std::uint32_t w[2];
            if (it.Read(w, sizeof w)) m_alias = GodID{w[0], w[1]};
            continue;
        }
        if (it.PayloadSize() < 4) continue;
        if (id == 0) m_once = it.ReadU32();
        if (id >= 2 && id <= 9) m_volume[id - 2] = TruncatedPercent(it.ReadFloat());
        if (id >= 10 && id <= 17) m_fadeTime[id - 10] = TruncatedPercent(it.ReadFloat());
    }
}

void StreamTrigger::HandleEvents(const CEventMessage& message) {
    if (IsRestartBegin(message)) SetFlag(eFlagPlayed, false);
    Trigger::HandleEvents(message);
}

void StreamTrigger::OnEnterReaction(GameEntity*) {
    if (m_once && HasFlag(eFlagPlayed)) return;
    SetFlag(eFlagPlayed, true);
    LevelSound& sound = GetLevelSound();
    int channelNumber = -1, aliasVolume = 0;
    // Looked up before playing; an alias without this information can still play, but its channel
    // is left unshaped.
    const bool known = sound.StreamAliasInfo(m_alias, &channelNumber, &aliasVolume);
    if (!sound.PlaySoundAlias(sound.GlobalVoiceManager(), m_alias, nullptr, 32, nullptr, 0, 0)) return;
    StreamChannelState* channel = known ? sound.Stream(channelNumber) : nullptr;
    if (!channel) return;  // no channel 0-2 to shape
    channel->alias = m_alias;
    channel->hasAlias = true;
    channel->aliasVolumePercent = aliasVolume;
    for (int i = 0; i < kStreamGains; ++i) {
        float g = m_volume[i] == 0 ? 0.0f : static_cast<float>(m_volume[i]) / 100.0f;
        // Both percents multiply: volume 80 with alias volume 50 gives 0.8 * 0.5 = 0.4.
        g *= static_cast<float>(aliasVolume) / 100.0f;
        StreamSetGain(*channel, i, std::clamp(g, 0.0f, 1.0f), m_fadeTime[i]);
    }
}

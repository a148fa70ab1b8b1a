/*
 * Regains control of a running stream channel's mix on entry. Percents and fade times come from
 * level data, and each gain is scaled, clamped, handed to StreamSetGain and also stored as the
 * channel's saved gain.
 */
#include "levelobjects/streaming/stream_volume.h"

#include "levelobjects/streaming/stream_trigger.h"

#include <algorithm>

void StreamVolume::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const std::uint32_t id = it.Id();
        if (it.PayloadSize() < 4) continue;
        if (id == 0) m_channel = static_cast<std::int32_t>(it.ReadU32());
        if (id >= 1 && id <= 8) m_volume[id - 1] = TruncatedPercent(it.ReadFloat());
        if (id >= 9 && id <= 16) m_fadeTime[id - 9] = TruncatedPercent(it.ReadFloat());
    }
}

void StreamVolume::OnEnterReaction(GameEntity*) {
    StreamChannelState* channel = GetLevelSound().Stream(m_channel);
    if (!channel) return;  // no such channel
    // A channel that has an alias keeps that alias's volume as a factor; without one the percents
    // apply unscaled.
    const float aliasScale = channel->hasAlias ? static_cast<float>(channel->aliasVolumePercent) / 100.0f : 1.0f;
    for (int i = 0; i < kStreamGains; ++i) {
        const float g = std::clamp(static_cast<float>(m_volume[i]) / 100.0f * aliasScale, 0.0f, 1.0f);
        StreamSetGain(*channel, i, g, m_fadeTime[i]);
        channel->saved[i] = g;
    }
}

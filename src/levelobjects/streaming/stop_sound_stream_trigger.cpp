/*
 * Fades out one stream channel on entry. The attributes supply the channel number and fade time;
 * the entry reaction aims every output at zero and raises the channel's stop request.
 */
#include "levelobjects/streaming/stop_sound_stream_trigger.h"

#include "levelobjects/sound/level_sound.h"

void StopSoundStreamTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        std::int32_t words[2];
        if (it.Id() != 0 || !it.Read(words, sizeof words)) continue;
        m_channel = words[0];
        // Raised to at least 1 because entry divides by it.
        m_fadeTime = words[1] <= 0 ? 1 : words[1];
    }
}

void StopSoundStreamTrigger::OnEnterReaction(GameEntity*) {
    StreamChannelState* channel = GetLevelSound().Stream(m_channel);
    if (!channel) return;  // no such channel
    for (int i = 0; i < kStreamGains; ++i) {
        channel->target[i] = 0.0f;
        channel->step[i] = 1.0f / static_cast<float>(m_fadeTime);
    }
    channel->stopRequest = true;
}

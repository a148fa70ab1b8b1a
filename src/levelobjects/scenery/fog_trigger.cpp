/*
 * Reads four floats from the level data and, on entry, starts two independent ramps from them, one
 * for the fog distance and one for the far clip.
 */
#include "levelobjects/scenery/fog_trigger.h"

#include "core/host_log.h"
#include "framework/attribute_packet.h"
#include "render/screen_effects.h"

void FogTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    // The attribute id is the index into this table, so the order is part of the data format: id 1
    // is the fog time, id 2 the clip distance. An attribute that is absent leaves its default.
    float* const fields[4] = {&m_fogDistance, &m_fogTime, &m_clipDistance, &m_clipTime};
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next())
        if (it.Id() < 4) it.Read(fields[it.Id()], sizeof(float));
}

void FogTrigger::OnClassEnter(GameEntity*) {
    HostLog("fog trigger: fog to %.0f over %.0f frames, far clip to %.0f over %.0f\n", static_cast<double>(m_fogDistance),
            static_cast<double>(m_fogTime * kFramesPerTimeUnit), static_cast<double>(m_clipDistance),
            static_cast<double>(m_clipTime * kFramesPerTimeUnit));
    // A fog time of 2 is passed on as 60 frame units.
    RampFogDistance(m_fogDistance, m_fogTime * kFramesPerTimeUnit);
    RampClipDistance(m_clipDistance, m_clipTime * kFramesPerTimeUnit);
}

/*
 * Reads distances and times for fog and clipping, and on entry hands them to the two ramps with
 * the times converted to frames. Attribute ids 0 to 3 index the field array, so its order must
 * match them.
 */
#include "levelobjects/fog_trigger.h"

#include "framework/attribute_packet.h"
#include "render/screen_effects.h"

void FogTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    float* const fields[4] = {&m_fogDistance, &m_fogTime, &m_clipDistance, &m_clipTime};
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next())
        if (it.Id() < 4) it.Read(fields[it.Id()], sizeof(float));
}

void FogTrigger::OnClassEnter(GameEntity*) {
    RampFogDistance(m_fogDistance, m_fogTime * kFramesPerTimeUnit);
    RampClipDistance(m_clipDistance, m_clipTime * kFramesPerTimeUnit);
}

/*
 * Reads attributes 0 and 1 after the base attributes, keeping the low 16 bits of each; shorter
 * payloads are skipped.
 */
#include "levelobjects/trigger/scene_trigger.h"

void SceneTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        if (it.PayloadSize() < 4) continue;
        if (it.Id() == 0) m_value0 = static_cast<std::uint16_t>(it.ReadU32());
        if (it.Id() == 1) m_value1 = static_cast<std::uint16_t>(it.ReadU32());
    }
}

/*
 * Reads the area number from attribute 0 and stores it plus one, which keeps 0 for no area.
 */
#include "levelobjects/zones/confined_area_trigger.h"

void ConfinedAreaTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next())
        if (it.Id() == 0 && it.PayloadSize() >= 4) m_areaId = static_cast<std::int32_t>(it.ReadU32()) + 1;
}

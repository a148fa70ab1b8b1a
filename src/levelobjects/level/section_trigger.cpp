/*
 * Reads the trigger's five section words and hands them out by index through TypeWord. The base
 * class reads the packet first, then the loop takes the attributes filed under this class name.
 */
#include "levelobjects/level/section_trigger.h"

void SectionTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        // Ids 0 to 4 match the TypeWord indices, and short payloads keep the old value.
        if (it.Id() > 4 || it.PayloadSize() < 4) continue;
        const auto value = static_cast<std::int32_t>(it.ReadU32());
        if (it.Id() < 3)
            m_keepSection[it.Id()] = value;
        else if (it.Id() == 3)
            m_loadSection = value;
        else
            m_loadSlot = value;
    }
}

std::int32_t SectionTrigger::TypeWord(int index) const {
    if (index >= 0 && index < 3) return m_keepSection[index];
    if (index == 3) return m_loadSection;
    if (index == 4) return m_loadSlot;
    return 0;
}

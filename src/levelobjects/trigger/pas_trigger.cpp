/*
 * Reads the trigger's mode from attribute 0, after the base attributes; values outside 0 to 2 keep
 * the previous mode.
 */
#include "levelobjects/trigger/pas_trigger.h"

void PASTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        if (it.Id() != 0 || it.PayloadSize() < 4) continue;
        const auto mode = static_cast<std::int32_t>(it.ReadU32());
        if (mode >= 0 && mode <= 2) m_mode = mode;
    }
}

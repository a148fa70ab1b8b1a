#pragma once
// Tells the player which confined area it stands in: the proximity system
// gives the player this trigger's number on entry and 0 on leaving.

#include "levelobjects/trigger/trigger.h"

#include <cstdint>

class ConfinedAreaTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "ConfinedAreaTrigger";
    static constexpr std::uint32_t kConsoleSize = Trigger::kConsoleSize;

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return 9; }
    std::int32_t TypeWord(int index) const override { return index == 0 ? m_areaId : 0; }

    // Attribute 0 plus one; 0 without it.
    std::int32_t m_areaId = 0;
};

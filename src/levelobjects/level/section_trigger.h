#pragma once
// A trigger that changes the streamed sections when the player enters:
// it loads one section (into a given slot in slot mode) and keeps up to
// three others; the proximity system makes the change from the words this
// trigger gives it.

#include "levelobjects/trigger/trigger.h"

class SectionTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "SectionTrigger";
    static constexpr std::uint32_t kConsoleSize = 0x100;

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return 4; }
    // Words 0-2 the kept sections, 3 the section to load, 4 the slot.
    std::int32_t TypeWord(int index) const override;

    std::int32_t m_keepSection[3] = {0, 0, 0};
    std::int32_t m_loadSection = 0;
    std::int32_t m_loadSlot = 0;
};

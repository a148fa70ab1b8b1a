#pragma once
// The level object that sets up a level's banks: the clump bank memory and
// the weapon bank budget (both in kilobytes), and the clump bank the level
// starts with. When the system starts, and after each restart, it loads
// that clump bank and the weapon bank each slot wants.
// It shares trigger type 28 with the stream clump trigger but reacts to
// nobody entering it.

#include "levelobjects/trigger/trigger.h"

#include <cstdint>

class LevelClumpBankParamTrigger final : public Trigger {
public:
    static constexpr const char* kClassName = "LevelClumpBankParamTrigger";
    static constexpr std::uint32_t kConsoleSize = 0x100;

    LevelClumpBankParamTrigger();
    ~LevelClumpBankParamTrigger() override;

    // Attribute 1: clump bank memory, 2: weapon bank budget (kilobytes each;
    // an absent one counts as 0); attribute 0: the level's clump bank (-1
    // keeps the one set).
    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;
    int GetTriggerType() const override { return 28; }

    // Whether the class is in the behaviour class registry.
    static bool Registered();
    // A kilobyte attribute in bytes: negative ones count as 0, and the
    // result stays within 32 bits.
    static std::uint32_t KilobytesToBytes(std::int32_t kilobytes);

private:
    bool m_linkedToStart = false;
    bool m_linkedToRestart = false;
};

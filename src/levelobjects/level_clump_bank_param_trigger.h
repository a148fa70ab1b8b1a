#pragma once
// The level object that sets up a level's banks: the clump bank memory and
// the weapon bank budget (both in kilobytes), and the clump bank the level
// starts with. When the system starts, and after each restart, it loads
// that clump bank and the weapon bank each slot wants.
//
// It carries only the bank attributes until the trigger base class exists:
// a trigger of this kind reacts to nobody entering it anyway.

#include "framework/behavior.h"
#include "framework/cevent.h"

#include <cstdint>

class LevelClumpBankParamTrigger final : public CBehavior, public CEventHandler {
public:
    static constexpr const char* kClassName = "LevelClumpBankParamTrigger";
    static constexpr std::uint32_t kConsoleSize = 0x90;

    LevelClumpBankParamTrigger();
    ~LevelClumpBankParamTrigger() override;

    // Attribute 1: clump bank memory, 2: weapon bank budget (kilobytes each;
    // an absent one counts as 0); attribute 0: the level's clump bank (-1
    // keeps the one set).
    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;

    // Whether the class is in the behaviour class registry (it registers
    // itself; naming this keeps it in a program).
    static bool Registered();
    // A kilobyte attribute in bytes: negative ones count as 0, and the
    // result stays within 32 bits.
    static std::uint32_t KilobytesToBytes(std::int32_t kilobytes);

private:
    bool m_linkedToStart = false;
    bool m_linkedToRestart = false;
};

#pragma once
// A trigger that streams a clump bank, or a player weapon's bank, in when
// the player enters.

#include "levelobjects/trigger/trigger.h"

class StreamClumpTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "StreamClumpTrigger";
    static constexpr std::uint32_t kConsoleSize = 0x100;

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return 28; }
    void OnClassEnter(GameEntity* player) override;

    std::int32_t m_bank = 0;
    // 0: the number is a clump bank; otherwise a player weapon type.
    std::int32_t m_weaponStream = 0;
};

#pragma once
// A level's NPC weapon definition: fills the NPC weapon record its
// attribute 0 names, and marks it in use when the game system starts.

#include "framework/behavior.h"
#include "framework/cevent.h"

#include <cstdint>

class CNPCWeaponBehavior : public CBehavior, public CEventHandler {
public:
    static constexpr const char* kClassName = "CNPCWeaponBehavior";
    static constexpr std::uint32_t kConsoleSize = 0x40;

    CNPCWeaponBehavior();
    ~CNPCWeaponBehavior() override;
    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;

    std::int32_t defIndex = -1;

private:
    CEvent m_startSystem;
    bool m_linked = false;
};

#pragma once
// A level's player weapon definition: fills the player weapon record of the
// type its attribute 0 names (level data counts types from 1), and notes
// when the game has started. The explosive, tank, anti-tank and grenade
// definitions derive from it and read their own sections after its own.

#include "framework/behavior.h"
#include "framework/cevent.h"

#include <cstdint>

struct PlayerWeaponDef;

class CWeaponBehavior : public CBehavior, public CEventHandler {
public:
    static constexpr const char* kClassName = "CWeaponBehavior";
    static constexpr std::uint32_t kConsoleSize = 0x40;

    CWeaponBehavior();
    ~CWeaponBehavior() override;
    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;

    // A type outside 0..38 (-1 until an attribute 0 names one) fills nothing.
    std::int32_t defIndex = -1;
    std::int32_t started = 0;

protected:
    // The record the sections fill, none without a usable type.
    PlayerWeaponDef* Record() const;

private:
    // Attributes 83, 88, 93, 160, 170 and 180 into the weapons of this type
    // that the level's players already hold.
    void UpdateHeldWeapons(std::uint32_t attribute, const PlayerWeaponDef& def) const;

    CEvent m_startGame;
    bool m_linked = false;
};

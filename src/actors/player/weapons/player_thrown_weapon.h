#pragma once
// Private to its room: the weapon factory makes it; others hold a PlayerWeapon.
// Grenades and other thrown items: the fire animation winds up, its release
// event throws, and its end returns to the previous weapon.

#include "actors/player/weapons/player_weapon.h"

class PlayerThrownWeapon : public PlayerWeapon {
public:
    void Init(WeaponOwner* holder, RpClump* body, int type, int inLoadout) override;
    int NeedsReload() override { return 0; }
    int CanReload() override { return 0; }
    int Fire() override;
    int StartReload() override { return 1; }
    void HandleAnimEvent(int eventId, const std::uint8_t* data, std::uint32_t size) override;
    void StartAltThrow();
    // The projectile leaves; kind 5, 6 or 2 by the two definition words.
    void Throw(int kindA, int kindB);

    std::int32_t throwReleased = 0, windUp = 0, throwDone = 0, altThrow = 0;
};

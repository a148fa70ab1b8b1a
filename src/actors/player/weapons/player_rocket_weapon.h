#pragma once
// Private to its room: the weapon factory makes it; others hold a PlayerWeapon.
// The rocket launchers: a rocket with a trail from the launch bone toward
// the aim point, no recoil and no jitter.

#include "actors/player/weapons/player_weapon.h"

class PlayerRocketWeapon : public PlayerWeapon {
public:
    void Init(WeaponOwner* holder, RpClump* body, int type, int inLoadout) override;
    int Fire() override;
};

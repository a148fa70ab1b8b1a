#pragma once
// Private to its room: the weapon factory makes it; others hold a PlayerWeapon.
// The tank guns: a shell from the muzzle in the gun sight, the tank's own
// main gun from the other views; never reloaded.

#include "actors/player/weapons/player_weapon.h"

class PlayerVehicleGun : public PlayerWeapon {
public:
    void Init(WeaponOwner* holder, RpClump* body, int type, int inLoadout) override;
    int NeedsReload() override { return 0; }
    int CanReload() override { return 0; }
    int Fire() override;
};

#pragma once
// What the weapons and bullets ask of the character that carries a weapon
// or that a bullet passes close to: being told it is under fire, and the
// point its shots leave from. A character class registers itself for its
// entity while it lives.

#include "platform/rw/rw_types.h"

class GameEntity;
class NPCWeapon;

class WeaponHolder {
public:
    virtual ~WeaponHolder() = default;
    // A bullet of another side passed near.
    virtual void Suppress(GameEntity* shooter) = 0;
    // The point a weapon's shot leaves from; false when the holder has none.
    virtual bool ShotPoint(RwV3d* out) = 0;
    // The weapon it holds in a hand (0 firing, 1 the grenade), none.
    virtual NPCWeapon* HeldWeapon(int) { return nullptr; }
};

constexpr int kWeaponHolderEntries = 64;

// A full table refuses (false); registering an entity again replaces it.
bool RegisterWeaponHolder(const GameEntity* entity, WeaponHolder* holder);
void UnregisterWeaponHolder(const GameEntity* entity);
WeaponHolder* WeaponHolderOf(const GameEntity* entity);

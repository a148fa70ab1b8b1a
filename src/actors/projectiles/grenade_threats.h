#pragma once
// The grenade a soldier reacts to, held as a checked reference: the pool
// entry and the time the grenade was made, with its serial. A reference to
// a grenade that has been released (or whose entry now holds another)
// resolves to none, so nothing ever reaches a grenade past its release.

#include <cstdint>

class GameEntity;
class GrenadeProjectile;

struct GrenadeRef {
    std::int32_t kind = -1;  // -1 none
    std::uint32_t entry = 0;
    float launchTime = 0.0f;
    std::uint32_t serial = 0;
};

GrenadeRef MakeGrenadeRef(const GrenadeProjectile* grenade);
// The live grenade, or none.
GrenadeProjectile* ResolveGrenadeRef(const GrenadeRef& ref);

// The soldier's threatening grenade: the last one that alerted it.
void SetThreateningGrenade(const GameEntity* soldier, const GrenadeProjectile* grenade);
GrenadeProjectile* ThreateningGrenade(const GameEntity* soldier);
void ClearGrenadeThreats();

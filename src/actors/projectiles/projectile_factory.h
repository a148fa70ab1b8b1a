#pragma once
// Private to its room: only the projectile manager builds projectiles.
// Builds the projectile object of a kind in its pool's memory: bullets,
// grenades, tank and anti-tank shells, drops and artillery shells.

#include <cstddef>

class Projectile;

// The bytes an entry of the kind's pool takes (0 outside 0..8).
std::size_t ProjectileEntrySize(int kind);
// The kind's object constructed in place.
Projectile* ConstructProjectile(int kind, void* memory);

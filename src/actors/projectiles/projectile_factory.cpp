/*
 * Turns a projectile kind into the size of its pool entry and into an object built in that entry.
 * The size table and the switch must name the same class for each kind, or an object could overrun
 * its memory.
 */
#include "actors/projectiles/projectile_factory.h"

#include "actors/projectiles/projectile_kinds.h"

#include <new>

namespace {

constexpr std::size_t kEntrySizes[kProjectileKinds] = {
    sizeof(Projectile),        sizeof(Projectile),     sizeof(GrenadeProjectile),
    sizeof(TankShellProjectile), sizeof(AntiTankProjectile), sizeof(GrenadeProjectile),
    sizeof(GrenadeProjectile), sizeof(DropProjectile), sizeof(ArtilleryShellProjectile)};

}  // namespace

std::size_t ProjectileEntrySize(int kind) {
    return kind >= 0 && kind < kProjectileKinds ? kEntrySizes[kind] : 0;
}

Projectile* ConstructProjectile(int kind, void* memory) {
    switch (kind) {
        case 0:
        case 1: return new (memory) Projectile();
        case 3: return new (memory) TankShellProjectile();
        case 4: return new (memory) AntiTankProjectile();
        case 7: return new (memory) DropProjectile();
        case 8: return new (memory) ArtilleryShellProjectile();
        // Kinds 2, 5 and 6 land here, matching the table.
        default: return new (memory) GrenadeProjectile();
    }
}

#pragma once
// The projectile classes beside the bullet: the drop projectile (kind 7),
// and the grenades, shells and rockets, which stand in here until their
// flight is built: they end on their first update.

#include "actors/projectile.h"

class DropProjectile final : public Projectile {
public:
    void Init(std::uint32_t flags, GameEntity* shooter, const ProjectileParams* params,
              const TracerStyle* style) override;
    void PostMove(float dt) override;
    int ExplodesOnExpiry() override { return 1; }
    int IsExplosive() override { return static_cast<int>(explosive); }
    float GetDamage() override { return damage; }
    float GetBlastRadius() override { return blastRadius; }
    float GetGravity() override { return gravity; }
    int GetProjectileClass() const override { return eProjectileDrop; }

    float damage = 0.0f;
    float blastRadius = 0.0f;
    float gravity = 0.0f;
    float gravityChange = 0.0f;
    float gravityDelay = 0.0f;
    std::uint32_t gravityChangeEnabled = 0;
    std::uint32_t explosive = 0;
};

// Kinds 2, 5 and 6.
class GrenadeProjectile final : public Projectile {
public:
    int Update(float) override { return 1; }
    int GetProjectileClass() const override { return eProjectileGrenade; }
    // Asked by the manager when the kind-6 pool fills: go off soon.
    void RequestDetonation() { detonationRequested = 1; }

    std::uint32_t detonationRequested = 0;
    EntityHandle alerted[32] = {};
    EntityHandle lastToucher = 0;
};

class TankShellProjectile : public Projectile {
public:
    int Update(float) override { return 1; }
    int GetProjectileClass() const override { return eProjectileTankShell; }
};

class ArtilleryShellProjectile final : public TankShellProjectile {
public:
    int GetProjectileClass() const override { return eProjectileArtilleryShell; }
};

class AntiTankProjectile final : public Projectile {
public:
    int Update(float) override { return 1; }
    int GetProjectileClass() const override { return eProjectileAntiTank; }

    // The particle system that trails the rocket (0 none).
    std::uint32_t trailSystem = 0;
};

#pragma once
// Private to its room: the projectile factory makes them; others hold a Projectile.
// The projectile classes beside the bullet: the drop projectile (kind 7)
// here, the grenades, shells and rockets in their own files.

#include "actors/projectiles/grenade_projectile.h"
#include "actors/projectiles/projectile.h"
#include "actors/projectiles/shell_projectiles.h"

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


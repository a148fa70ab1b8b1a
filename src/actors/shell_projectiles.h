#pragma once
// The heavy projectiles: the tank shell (kind 3), the artillery shell with
// its incoming whistle (kind 8) and the anti-tank rocket (kind 4). Each
// flies a visible model and makes its impact, and usually its explosion,
// where it lands.

#include "actors/projectile.h"
#include "platform/rw/rw_matrix.h"
#include "render/particle_systems.h"
#include "world/entity/clump_ref.h"

#include <cstdint>

// The flying model and its placement; the placement stands in when the
// clone could not be made (the projectile then flies unseen).
struct HeavyBody {
    ClumpRef model;
    RwMatrix placement{};

    void Create(const ProjectileParams* params);
    void Place(const RwMatrix* matrix);
    void MoveTo(const RwV3d& position);
    void Release();
    RwMatrix Matrix();
};

class TankShellProjectile : public Projectile {
public:
    void Init(std::uint32_t flags, GameEntity* shooter, const ProjectileParams* params,
              const TracerStyle* style) override;
    int OnRelease() override;
    void SetLaunchMatrix(const RwMatrix* matrix) override;
    int Update(float dt) override;
    void PostMove(float dt) override;
    float GetGravity() override { return params ? params->gravity : 0.0f; }
    void OnHitEntity(GameEntity* entity, const RwMatrix* matrix, GameEntity* shooter) override;
    void OnHitSurface(int surface, const RwMatrix* matrix, GameEntity* shooter, int withDecal) override;
    void SpawnExplosionEffect(const RwMatrix* matrix) override;
    int IsExplosive() override { return 1; }
    float GetDamage() override { return params ? params->damage : 0.0f; }
    float GetBlastRadius() override { return params ? params->blastRadius : 0.0f; }
    int GetProjectileClass() const override { return eProjectileTankShell; }

    HeavyBody body;

protected:
    // The tank shell's surface impact: its particle row (1 tank, 2
    // artillery) and option, then the alias attribute and the blast.
    void ShellSurfaceImpact(int surface, const RwMatrix* matrix, GameEntity* shooter, int withDecal, int row,
                            int option, int aliasAttribute);
};

class ArtilleryShellProjectile final : public TankShellProjectile {
public:
    void Init(std::uint32_t flags, GameEntity* shooter, const ProjectileParams* params,
              const TracerStyle* style) override;
    int Update(float dt) override;
    void PostMove(float dt) override;
    float GetGravity() override { return gravity; }
    void OnHitEntity(GameEntity* entity, const RwMatrix* matrix, GameEntity* shooter) override;
    void OnHitSurface(int surface, const RwMatrix* matrix, GameEntity* shooter, int withDecal) override;
    int ExplodesOnExpiry() override { return 1; }
    int IsExplosive() override { return static_cast<int>(explosive); }
    float GetDamage() override { return damage; }
    float GetBlastRadius() override { return blastRadius; }
    int GetProjectileClass() const override { return eProjectileArtilleryShell; }

    float damage = 0.0f;
    float blastRadius = 0.0f;
    float gravity = 0.0f;
    float gravityChange = 0.0f;
    float gravityDelay = 0.0f;
    std::uint32_t gravityChangeEnabled = 0;
    std::uint32_t explosive = 0;
    float whistleDelay = 0.0f;
    std::uintptr_t whistleVoice = 0;
    std::uint32_t whistlePlayed = 0;
    RwV3d target{0.0f, 0.0f, 0.0f};
};

class AntiTankProjectile final : public Projectile {
public:
    void Init(std::uint32_t flags, GameEntity* shooter, const ProjectileParams* params,
              const TracerStyle* style) override;
    int OnRelease() override;
    void SetLaunchMatrix(const RwMatrix* matrix) override;
    int Update(float dt) override;
    void PostMove(float dt) override;
    float GetGravity() override { return params ? params->gravity : 0.0f; }
    void OnHitEntity(GameEntity* entity, const RwMatrix* matrix, GameEntity* shooter) override;
    void OnHitSurface(int surface, const RwMatrix* matrix, GameEntity* shooter, int withDecal) override;
    void SpawnExplosionEffect(const RwMatrix* matrix) override;
    int IsExplosive() override { return 1; }
    float GetDamage() override { return params ? params->damage : 0.0f; }
    float GetBlastRadius() override { return params ? params->blastRadius : 0.0f; }
    int GetProjectileClass() const override { return eProjectileAntiTank; }

    // The particle system that trails the rocket (none when it ended).
    ParticleHandle trailSystem;
    HeavyBody body;
};

// The whistle aliases of an incoming artillery shell: far when the local
// player is farther from the aim point than the whistle distance.
constexpr GodID kWhistleFarAlias{0x72a6fbe6, 0xbcf6b659};
constexpr GodID kWhistleNearAlias{0x72a6fbe6, 0xbcf6b65a};

#pragma once
// The base of everything that flies after a weapon fires. Projectiles are
// not entities: they live in the manager's pools, touch the world through
// the collision queries and entities only through the hit and explosion
// records. The base's flight step is the bullet's.

#include "actors/projectiles/projectile_params.h"
#include "god/god_id.h"
#include "platform/rw/rw_types.h"
#include "world/collision/shot_record.h"
#include "world/entity/entity_handle.h"

#include <cstdint>

class GameEntity;
struct RwMatrix;

// The class codes the hit reactions read.
enum ProjectileClass : int {
    eProjectileBullet = 0,
    eProjectileDrop = 2,
    eProjectileArtilleryShell = 3,
    eProjectileTankShell = 4,
    eProjectileGrenade = 5,
    eProjectileAntiTank = 6,
};

constexpr float kProjectileLifetime = 480.0f;
constexpr int kSurfaceDefault = 12;
constexpr int kSurfacePassThrough = 56;

class Projectile : public ShotSource {
public:
    Projectile() = default;
    ~Projectile() override = default;

    virtual void Init(std::uint32_t flags, GameEntity* shooter, const ProjectileParams* params,
                      const TracerStyle* style);
    // Nonzero accepts the release.
    virtual int OnRelease();
    virtual void SetLaunchMatrix(const RwMatrix* matrix);
    virtual void SetVelocity(const RwV3d* velocity);
    virtual void SetUserValue(std::int32_t value) { userValue = value; }
    // Nonzero when the projectile has finished.
    virtual int Update(float dt);
    virtual void Spare() {}
    virtual void PostMove(float) {}
    virtual float GetGravity() { return 0.0f; }
    // index -2 plays the alias itself, else its indexed entry; noise 0 is 64.
    virtual void PlayImpactSound(const RwV3d* position, GodID aliasId, int index, GameEntity* owner,
                                 int noise);
    virtual void OnHitEntity(GameEntity* entity, const RwMatrix* matrix, GameEntity* shooter);
    virtual void OnHitSurface(int surface, const RwMatrix* matrix, GameEntity* shooter, int withDecal);
    virtual void SpawnHitParticle(const RwMatrix* matrix);
    virtual void SpawnEntityImpactEffect(GameEntity* entity, const RwMatrix* matrix);
    virtual void SpawnExplosionEffect(const RwMatrix* matrix);
    virtual int ExplodesOnExpiry() { return 0; }
    virtual int IsExplosive() { return 0; }
    virtual float GetDamage() { return 0.0f; }
    virtual float GetBlastRadius() { return 0.0f; }
    virtual void OnNearbyExplosion() {}
    virtual void ShortenFuse();
    virtual float GetSpawnTime() { return spawnTime; }
    virtual int GetProjectileClass() const { return eProjectileBullet; }

    // What the entities' reach tests and hit reactions read.
    const RwV3d* ShotPosition() const override { return &position; }
    int ShotKind() const override { return GetProjectileClass(); }
    const RwV3d* ShotVelocity() const override { return &velocity; }

    // The blast: every entity in reach gets the explosion record, then the
    // explosive projectiles nearby are set off. Without params the
    // projectile's own radius and damage count.
    void Explode(const RwMatrix* matrix, GameEntity* source, const ProjectileParams* params);

    float Age() const;
    int Kind() const { return kind; }

    RwV3d position{0.0f, 0.0f, 0.0f};
    RwV3d velocity{0.0f, 0.0f, 0.0f};  // world units per frame
    float spawnTime = 0.0f;
    float lifetime = kProjectileLifetime;
    std::uint32_t flags = 0;
    std::uint16_t ricochets = 0;
    EntityHandle shooter = 0;
    std::uint32_t shooterTeam = 0;
    const ProjectileParams* params = nullptr;
    Projectile* next = nullptr;
    Projectile* prev = nullptr;
    std::int32_t userValue = 0;
    float tracerLength = 0.0f;
    float tracerWidthScale = 1.0f;
    float tracerHeightScale = 1.0f;
    float tracerFadeDistance = 0.0f;
    float tracerColour[4] = {};
    std::uint32_t finished = 0;
    // Host bookkeeping: the pool it lives in.
    std::int32_t kind = 0;

    Projectile(const Projectile&) = delete;
    Projectile& operator=(const Projectile&) = delete;
};

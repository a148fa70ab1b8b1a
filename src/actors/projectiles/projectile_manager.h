#pragma once
// The one owner of everything that flies: nine fixed pools by kind, each
// with a live list (newest first), the spawn request, the per-frame step
// and the tracer pass.

#include "actors/projectiles/projectile_params.h"

#include <cstdint>

class GameEntity;
class Projectile;
struct RwCamera;
struct RwMatrix;

// Entries per kind.
constexpr int kProjectilePoolEntries[kProjectileKinds] = {768, 256, 64, 16, 16, 16, 20, 256, 64};

class ProjectileManager {
public:
    // The new projectile, or none: a kind outside 0..8, no params, launch
    // matrix or velocity, or a full pool. Without a style, a bullet takes the
    // local player's trigger's style, else the built-in one.
    static Projectile* Spawn(std::uint32_t flags, GameEntity* shooter, const RwMatrix* launchMatrix,
                             const RwV3d* velocity, std::int32_t userValue, const ProjectileParams* params,
                             const TracerStyle* tracerStyle);
    static Projectile* CreateProjectile(int kind, std::uint32_t flags, GameEntity* shooter,
                                        const RwMatrix* launchMatrix, const RwV3d* velocity, std::int32_t userValue,
                                        const ProjectileParams* params, const TracerStyle* tracerStyle);
    // 1 when released; a refusing OnRelease keeps it unless forced.
    static int Release(int kind, Projectile* projectile, bool forced);
    static void ReleaseAll();

    // One pass of a chain reaction: every live projectile of the kind within
    // the squared radius of the projectile hears of the blast and has its
    // fuse shortened.
    static void ChainNearbyProjectiles(Projectile* projectile, int kind, float radiusSquared);

    static void Init();
    static void LevelStart();
    static void LevelEnd();
    static void Update(float dt);
    static void Render(RwCamera* camera);

    // The newest live projectile of a kind (none outside 0..8).
    static Projectile* Head(int kind);
    // The entry a live projectile takes in its kind's pool (-1 none), and
    // the live projectile in an entry (none when the entry is free).
    static std::int32_t EntryIndex(const Projectile* projectile);
    static Projectile* LiveAt(int kind, std::uint32_t entry);
    static int LiveCount(int kind);
    static int FreeCount(int kind);
    // Tracers the last pass of the kind added to its batch (a statistic).
    static int TracersDrawn(int kind);
};

/*
 * Keeps flying projectiles in one fixed pool per kind and threads the live ones on a list through
 * their own next and prev links. A spawn takes an entry, builds the object, sets it up and links
 * it at the head. The frame step moves each list on and gives finished entries back, and the
 * render pass draws tracers from two of the lists. Init has to create the pools before anything
 * can spawn, and LevelEnd destroys them again.
 */
#include "actors/projectiles/projectile_manager.h"

#include "actors/projectiles/projectile.h"
#include "actors/projectiles/grenade_projectile.h"
#include "actors/projectiles/grenade_threats.h"
#include "actors/projectiles/projectile_factory.h"
#include "core/fixed_pool.h"
#include "core/host_log.h"
#include "core/math_routines.h"
#include "levelobjects/spawning/player_trigger.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_texture.h"
#include "render/mesh_batch.h"
#include "render/particles.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

struct ProjectilePool {
    std::int32_t kind = 0;
    FixedPool pool;
    Projectile* head = nullptr;
};

// File-scope: the one set of projectile pools the console kept, with their tracer counts.
ProjectilePool g_pools[kProjectileKinds];
int g_tracersDrawn[kProjectileKinds] = {};

// The tracer style of the local player's creating trigger, none without one.
const TracerStyle* LocalPlayerTracerStyle(TracerStyle* out) {
    GameEntity* player = LevelGlobalGet(0);
    if (!player) return nullptr;
    const std::uint32_t* words = PlayerTrigger::TracerStyleOf(player->m_triggerRef.Get());
    if (!words) return nullptr;
    // The style's words are copied into the caller's storage, so the result lives as long as out
    // does.
    std::memcpy(static_cast<void*>(out), words, sizeof *out);
    return out;
}

// The projectile must be on this pool's list: one without a prev is taken to be the head, and the
// head moves on to its next.
void Unlink(ProjectilePool& p, Projectile* projectile) {
    if (projectile->prev)
        projectile->prev->next = projectile->next;
    else
        p.head = projectile->next;
    if (projectile->next) projectile->next->prev = projectile->prev;
    projectile->next = projectile->prev = nullptr;
}

void SetState(RwRenderState state, std::uintptr_t value) {
    RwRenderStateSet(state, reinterpret_cast<void*>(value));
}

void RenderKind(ProjectilePool& p, RwCamera* camera) {
    // Reset before the camera is tried, so a pass that can't begin reports 0 and not the count of
    // an earlier frame.
    g_tracersDrawn[p.kind] = 0;
    if (!RwCameraBeginUpdate(camera)) return;
    Projectile* first = p.head;
    RpAtomic* mesh = first ? FindParticleMesh("tracer") : nullptr;
    if (first && mesh) {
        SetState(rwRENDERSTATEZWRITEENABLE, 1);
        SetState(rwRENDERSTATEZTESTENABLE, 1);
        SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
        SetState(rwRENDERSTATEVERTEXALPHAENABLE, 0);
        SetState(rwRENDERSTATEFOGENABLE, 1);
        SetState(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
        SetState(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
        SetState(rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD);
        SetState(rwRENDERSTATETEXTUREFILTER, rwFILTERLINEAR);
        // One mesh serves the whole batch, so its bounding sphere is sized once, from the newest
        // projectile's tracer length. A length of 5 gives a radius of 500.
        RpAtomicGetBoundingSphere(mesh)->radius = 100.0f * first->tracerLength;
        float colour[4];
        std::copy(first->tracerColour, first->tracerColour + 4, colour);
        MeshBatchBegin(mesh, eMeshBatchTinted, colour, nullptr, nullptr, nullptr);
        RwMatrix view;
        RwMatrixInvert(&view, RwFrameGetLTM(RwCameraGetFrame(camera)));
        for (Projectile* pr = first; pr; pr = pr->next) {
            // Tracers stay undrawn until their age is above 4. A NaN age fails the test too and is
            // skipped.
            if (!(pr->Age() > 4.0f)) continue;
            RwV3d local;
            RwV3dTransformPoint(&local, &pr->position, &view);
            const float depth = local.z;
            // Depth is the z of the position in the camera's space, so a negative value lies
            // behind the camera.
            if (depth < 0.0f) continue;
            RwMatrix m;
            std::memset(&m, 0, sizeof m);
            MatrixLookAt(&m, &pr->position, &pr->velocity);
            RwV3dScale(&m.right, &m.right, pr->tracerWidthScale);
            RwV3dScale(&m.up, &m.up, pr->tracerHeightScale);
            RwV3dScale(&m.at, &m.at, pr->tracerLength);
            // The at row is already scaled here, so the shift back along it grows with the tracer:
            // a unit row scaled by a length of 2 moves the origin back by 100 units.
            RwV3dIncrementScaled(&m.pos, &m.at, -50.0f);
            m.flags &= ~static_cast<RwUInt32>(rwMATRIXTYPEORTHONORMAL);  // scaled rows
            if (pr->tracerFadeDistance > 0.0f && depth > 0.0f) {
                // The faded colour holds for this tracer and those after it;
                // the ones added before keep theirs.
                std::copy(pr->tracerColour, pr->tracerColour + 4, colour);
                // Alpha falls in a straight line with depth. With a fade distance of 100, a tracer
                // at depth 25 keeps 0.75 of its alpha, and from depth 100 on the clamp holds it at
                // 0.
                colour[3] = std::max(0.0f, colour[3] * (1.0f - depth / pr->tracerFadeDistance));
                MeshBatchFlush();
                MeshBatchBegin(mesh, eMeshBatchTinted, colour, nullptr, nullptr, nullptr);
            }
            MeshBatchAdd(&m, 1);
            ++g_tracersDrawn[p.kind];
        }
        MeshBatchFlush();
    }
    RwCameraEndUpdate(camera);
}

}  // namespace

Projectile* ProjectileManager::Spawn(std::uint32_t flags, GameEntity* shooter, const RwMatrix* launchMatrix,
                                     const RwV3d* velocity, std::int32_t userValue, const ProjectileParams* params,
                                     const TracerStyle* tracerStyle) {
    if (!params || !launchMatrix || !velocity) return nullptr;
    if (params->kind < 0 || params->kind >= kProjectileKinds) return nullptr;
    TracerStyle playerStyle;
    // The player's style is fetched for a bullet from any shooter. playerStyle sits on this call's
    // stack, so the pointer to it is good during CreateProjectile and no longer.
    if (!tracerStyle && (flags & kShotClassBullet)) tracerStyle = LocalPlayerTracerStyle(&playerStyle);
    return CreateProjectile(params->kind, flags, shooter, launchMatrix, velocity, userValue, params, tracerStyle);
}

Projectile* ProjectileManager::CreateProjectile(int kind, std::uint32_t flags, GameEntity* shooter,
                                                const RwMatrix* launchMatrix, const RwV3d* velocity,
                                                std::int32_t userValue, const ProjectileParams* params,
                                                const TracerStyle* tracerStyle) {
    // This can be called without Spawn, so the kind is checked again before it indexes the pools.
    // The pointers are not checked again.
    if (kind < 0 || kind >= kProjectileKinds) return nullptr;
    ProjectilePool& p = g_pools[kind];
    void* memory = p.pool.Alloc();
    if (!memory) return nullptr;
    Projectile* projectile = ConstructProjectile(kind, memory);
    projectile->kind = kind;
    projectile->shooter = 0;
    // When this allocation leaves the pool of kind 6 exhausted, the grenade with the earliest
    // spawn time is told to detonate, to make room for later spawns. The new one is not linked
    // yet, so the search can't pick it. The cast holds because the factory builds kind 6 as a
    // GrenadeProjectile.
    if (kind == 6 && p.pool.IsExhausted()) {
        GrenadeProjectile* oldest = nullptr;
        float oldestTime = 1e9f;
        for (Projectile* g = p.head; g; g = g->next) {
            if (g->GetSpawnTime() < oldestTime) {
                oldestTime = g->GetSpawnTime();
                oldest = static_cast<GrenadeProjectile*>(g);
            }
        }
        if (oldest) oldest->RequestDetonation();
    }
    projectile->Init(flags, shooter, params, tracerStyle);
    projectile->SetLaunchMatrix(launchMatrix);
    projectile->SetVelocity(velocity);
    projectile->SetUserValue(userValue);
    // Linked last, so a walk over the list during Init or the setters doesn't meet a half-set
    // projectile.
    projectile->prev = nullptr;
    projectile->next = p.head;
    if (p.head) p.head->prev = projectile;
    p.head = projectile;
    return projectile;
}

int ProjectileManager::Release(int kind, Projectile* projectile, bool forced) {
    if (kind < 0 || kind >= kProjectileKinds || !projectile) return 0;
    // OnRelease is asked first, even for a forced release, so the projectile hears of its end
    // either way. Force only overrides a refusal.
    if (!projectile->OnRelease() && !forced) return 0;
    ProjectilePool& p = g_pools[kind];
    Unlink(p, projectile);
    p.pool.Free(projectile);
    return 1;
}

void ProjectileManager::ReleaseAll() {
    for (int& n : g_tracersDrawn) n = 0;
    ClearGrenadeThreats();
    for (ProjectilePool& p : g_pools) {
        for (Projectile* pr = p.head; pr;) {
            // Release clears the links and frees the entry, so the next one must be read
            // beforehand.
            Projectile* next = pr->next;
            Release(p.kind, pr, true);
            pr = next;
        }
        p.head = nullptr;
    }
}

void ProjectileManager::Init() {
    for (int k = 0; k < kProjectileKinds; ++k) {
        ProjectilePool& p = g_pools[k];
        p.kind = k;
        p.head = nullptr;
        // A pool that already has entries is kept, so a repeated Init doesn't create it twice.
        // LevelStart creates no pools, so after a LevelEnd this has to run before the next spawn.
        if (p.pool.Capacity() == 0)
            p.pool.Create(kProjectilePoolEntries[k], static_cast<int>(ProjectileEntrySize(k)), "m_projectiles", 16, true);
    }
}

void ProjectileManager::LevelStart() { ReleaseAll(); }

void ProjectileManager::LevelEnd() {
    ReleaseAll();
    for (ProjectilePool& p : g_pools) p.pool.Destroy(true);
}

void ProjectileManager::Update(float dt) {
    for (ProjectilePool& p : g_pools) {
        for (Projectile* pr = p.head; pr;) {
            // Read before the step, as the release below clears the link. A projectile spawned
            // during the step goes in at the head, so one of the same kind waits for the next
            // frame.
            Projectile* next = pr->next;
            // A finished projectile whose OnRelease refuses stays linked. It is no longer stepped,
            // but it is asked again each frame until it accepts.
            if (!pr->finished && pr->Update(dt)) pr->finished = 1;
            if (pr->finished) Release(p.kind, pr, false);
            pr = next;
        }
    }
}

void ProjectileManager::Render(RwCamera* camera) {
    RenderKind(g_pools[0], camera);
    RenderKind(g_pools[7], camera);
}

Projectile* ProjectileManager::Head(int kind) {
    return kind >= 0 && kind < kProjectileKinds ? g_pools[kind].head : nullptr;
}

// The kind is read from the projectile itself before the pool is asked, so the pointer must still
// refer to readable memory. An index comes back only if that kind's pool contains the address.
std::int32_t ProjectileManager::EntryIndex(const Projectile* projectile) {
    if (!projectile) return -1;
    const int kind = projectile->Kind();
    if (kind < 0 || kind >= kProjectileKinds || !g_pools[kind].pool.Contains(projectile)) return -1;
    return static_cast<std::int32_t>(g_pools[kind].pool.IndexOf(projectile));
}

Projectile* ProjectileManager::LiveAt(int kind, std::uint32_t entry) {
    if (kind < 0 || kind >= kProjectileKinds) return nullptr;
    const ProjectilePool& p = g_pools[kind];
    if (entry >= static_cast<std::uint32_t>(p.pool.Capacity())) return nullptr;
    const void* at = p.pool.At(static_cast<int>(entry));
    // Only a linked projectile is live; the entry's memory is never read
    // otherwise.
    for (Projectile* pr = p.head; pr; pr = pr->next)
        if (static_cast<const void*>(pr) == at) return pr;
    return nullptr;
}

int ProjectileManager::LiveCount(int kind) {
    int n = 0;
    // Walks the whole list, so the cost grows with the count. A kind out of range has no head and
    // gives 0.
    for (Projectile* p = Head(kind); p; p = p->next) ++n;
    return n;
}

int ProjectileManager::FreeCount(int kind) {
    return kind >= 0 && kind < kProjectileKinds ? g_pools[kind].pool.FreeCount() : 0;
}

int ProjectileManager::TracersDrawn(int kind) {
    return kind >= 0 && kind < kProjectileKinds ? g_tracersDrawn[kind] : 0;
}

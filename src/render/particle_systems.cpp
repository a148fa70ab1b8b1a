/*
 * Creates, updates, draws and frees particle systems. CreateParticleSystem takes memory from a
 * main pool or, for priority requests, a reserve, starts it as sprite or mesh and links it into
 * one active list. UpdateParticleSystems walks that list, ages the systems and stops finished
 * ones; RenderParticles walks it again, meshes first and then sprites, which can be sorted by
 * depth through a binary tree. StopParticleSystem clears a system's handles and returns its
 * memory. A system has to be updated once before it is drawn.
 */
#include "render/particle_systems.h"

#include "core/fixed_pool.h"
#include "framework/framework_clock.h"
#include "framework/level_camera.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_texture.h"
#include "render/particle_definitions.h"
#include "render/saved_render_states.h"
#include "render/mesh_particles.h"
#include "render/particle_projection.h"
#include "render/sprite_particles.h"

#include <cstdint>
#include <new>

namespace {

FixedPool g_pool;
FixedPool g_reserve;
ParticleSystem* g_active = nullptr;
// Raised by CreateParticleSystem after a successful start and lowered by StopParticleSystem when
// the system carries kParticleCounted.
int g_counted = 0;
int g_reserveInUse = 0;
int g_reserveHighWater = 0;
int g_largestActive = 0;

// Node of a binary tree ordered by view depth; while free, greaterOrEqual links to the next free
// node instead.
struct ParticleSortNode {
    ParticleSortNode* greaterOrEqual;
    ParticleSortNode* smaller;
    float depth;
    ParticleSystem* system;
};
ParticleSortNode g_sortNodes[kParticleSystems];
ParticleSortNode* g_freeSortNodes = nullptr;
ParticleSortNode* g_sortRoot = nullptr;
int g_sortNodesInUse = 0;
int g_sortNodesHighWater = 0;
// Kept by DrawParticleSystem to skip setting the same raster twice; it must match the device
// state, or a sprite draws with the wrong texture.
const void* g_lastRaster = nullptr;

void ResetSortNodes() {
    g_freeSortNodes = nullptr;
    for (int i = kParticleSystems - 1; i >= 0; --i) {
        g_sortNodes[i] = ParticleSortNode{g_freeSortNodes, nullptr, 0.0f, nullptr};
        g_freeSortNodes = &g_sortNodes[i];
    }
    g_sortRoot = nullptr;
    g_sortNodesInUse = 0;
}

// Depths 10, 30, 20 put 30 on the root's greaterOrEqual side and 20 on the smaller side of 30, so
// the drawing order is 30, 20, 10. With no free node it returns false and the system stays out of
// the tree.
bool InsertSorted(ParticleSystem* s, float depth) {
    ParticleSortNode* node = g_freeSortNodes;
    if (!node) return false;
    g_freeSortNodes = node->greaterOrEqual;
    *node = ParticleSortNode{nullptr, nullptr, depth, s};
    if (++g_sortNodesInUse > g_sortNodesHighWater) g_sortNodesHighWater = g_sortNodesInUse;
    ParticleSortNode** at = &g_sortRoot;
    while (*at) at = depth >= (*at)->depth ? &(*at)->greaterOrEqual : &(*at)->smaller;
    *at = node;
    return true;
}

// Draws farthest first, recursing into the deeper side and looping on the nearer one. Nodes go
// back to the free list during the walk, so smaller is read before the node is cleared, and the
// caller must drop the root afterwards.
void DrawSortedSystems(ParticleSortNode* node) {
    while (node) {
        DrawSortedSystems(node->greaterOrEqual);
        DrawParticleSystem(node->system);
        ParticleSortNode* smaller = node->smaller;
        node->greaterOrEqual = g_freeSortNodes;
        node->smaller = nullptr;
        g_freeSortNodes = node;
        --g_sortNodesInUse;
        node = smaller;
    }
}

void SetState(RwRenderState state, std::uintptr_t value) {
    RwRenderStateSet(state, reinterpret_cast<void*>(value));
}

float ParticleClock() { return static_cast<float>(ReadClock()); }

// r in [0, 1): one 31-bit draw times 2^-31.
float Random01() { return static_cast<float>(RpRandom() & 0x7FFFFFFFu) * (1.0f / 2147483648.0f); }

void Link(ParticleSystem* s) {
    s->previous = nullptr;
    s->next = g_active;
    if (g_active) g_active->previous = s;
    g_active = s;
    s->flags |= kParticleLinked;
}

void Unlink(ParticleSystem* s) {
    if (s->previous) s->previous->next = s->next;
    else g_active = s->next;
    if (s->next) s->next->previous = s->previous;
    s->previous = s->next = nullptr;
    s->flags &= ~static_cast<std::uint32_t>(kParticleLinked);
}

// The system must be unlinked and without handles by now; its address tells which pool it came
// from.
void ReturnToPool(ParticleSystem* s) {
    s->~ParticleSystem();
    if (g_reserve.Contains(s)) {
        --g_reserveInUse;
        g_reserve.Free(s);
    } else {
        g_pool.Free(s);
    }
}

bool StartSpriteSystem(ParticleSystem* s, const ParticleDefinition* d, const RwMatrix* matrix, int kind, int jitter,
                       int tint, float now) {
    if (s->flags & kParticleLinked) Unlink(s);
    s->definition = d;
    s->tinted = tint != 0;
    // A continuous emitter starts in its steady state.
    s->age = d->duration == 0.0f ? d->lifetime : 0.0f;
    BuildSpriteSystemParams(&s->sprite, matrix, d, tint);
    s->emitter = *matrix;
    // Shifts x and z by up to 15 either way, a draw of 0.25 giving -7.5, and leaves the height
    // alone. The sprite parameters were built above from the unshifted matrix.
    if (kind != 1 && jitter != 0) {
        s->emitter.pos.x += Random01() * 30.0f - 15.0f;
        s->emitter.pos.z += Random01() * 30.0f - 15.0f;
    }
    s->texture = d->texture;
    if (s->texture) RwTextureSetFilterMode(s->texture, rwFILTERLINEAR);
    s->startTime = s->lastUpdateTime = now;
    float v[3], g = 0;
    ParticleEmitterMotion(*d, v, &g);
    // 9 includes the 0x08 bit, on which ParticleSystemDepth moves the emitter by its age.
    s->motionFlags = v[0] + v[1] + v[2] + g != 0.0f ? 9 : 1;
    s->updateCallback = nullptr;
    // Overwrites the whole set, kParticleLinked included, so Link comes after. kParticleUpdated is
    // off too, which keeps the system undrawn until its first update.
    s->flags = kParticleLive | kParticleReady | (kind == 1 ? kParticleCounted : 0u);
    Link(s);
    return true;
}

bool StartMesh(ParticleSystem* s, const ParticleDefinition* d, const RwMatrix* matrix, float now) {
    if (s->flags & kParticleLinked) Unlink(s);
    s->definition = d;
    if (!StartMeshSystem(s, d, matrix)) return false;
    s->flags = kParticleLive | kParticleReady | kParticleMesh;
    s->startTime = s->lastUpdateTime = now;
    s->updateCallback = nullptr;
    Link(s);
    return true;
}

int UpdateMeshSystem(ParticleSystem* s, float dt, float now) {
    if (!(s->flags & kParticleLive)) return 1;
    s->flags |= kParticleReady;
    // A callback that returns 0 ends the system and skips the particle update.
    int result = s->updateCallback ? s->updateCallback(s, dt) : 1;
    if (result != 0) result = UpdateMeshParticles(s, dt);
    s->lastUpdateTime = now;
    s->flags |= kParticleUpdated;
    return result;
}

// 1 to go on, 0 when finished.
int UpdateSpriteSystem(ParticleSystem* s, float dt, float now) {
    if (!(s->flags & kParticleLive)) return 1;
    const int result = s->updateCallback ? s->updateCallback(s, dt) : 1;
    // Taken before dt is added, so the first drawn frame shows the starting age.
    s->sprite.drawTime = s->age;
    s->lastUpdateTime = now;
    s->flags |= kParticleUpdated;
    s->age += dt;
    const ParticleDefinition* d = s->definition;
    // With a duration of 2 and a lifetime of 1 the system ends once its age passes 3.1; with a
    // duration of 0 it runs until a callback returns 0 or it is stopped.
    if (d->duration > 0.0f && d->duration + d->lifetime + 0.1f < s->age) return 0;
    return result;
}


}  // namespace

// Moves a handle from its old system's list into the new one's. The list lets StopParticleSystem
// null the handles, so a holder finds null and not a freed system. It stores the handle's address,
// so a set handle must not be moved or destroyed before it is let go.
void ParticleHandle::Set(ParticleHandle* handle, ParticleSystem* system) {
    if (handle->system == system) return;
    if (ParticleSystem* old = handle->system) {
        if (handle->previous) handle->previous->next = handle->next;
        else old->handles = handle->next;
        if (handle->next) handle->next->previous = handle->previous;
    }
    handle->previous = nullptr;
    handle->next = nullptr;
    handle->system = system;
    if (system) {
        handle->next = system->handles;
        if (system->handles) system->handles->previous = handle;
        system->handles = handle;
    }
}

void ParticleSystemsInit() {
    g_pool.Create(kParticleSystems, sizeof(ParticleSystem), "m_dppSystemFreeList", 32, false);
    g_reserve.Create(kParticlePrioritySystems, sizeof(ParticleSystem), "m_dppSystemFreeListPriority", 32, false);
    g_active = nullptr;
    g_counted = 0;
    g_reserveInUse = 0;
    g_reserveHighWater = 0;
    g_largestActive = 0;
    InitParticleTables();
    ResetSortNodes();
    g_lastRaster = nullptr;
}

void ParticleSystemsShutdown() {
    // Comes before the pools are destroyed, because stopping returns memory to them.
    StopAllParticleSystems();
    ResetSortNodes();
    g_lastRaster = nullptr;
    g_pool.Destroy(false);
    g_reserve.Destroy(false);
}

const FixedPool& ParticleSystemPool() { return g_pool; }
const FixedPool& ParticlePrioritySystemPool() { return g_reserve; }

ParticleSystem* CreateParticleSystem(const ParticleDefinition* definition, const RwMatrix* matrix, int kind,
                                     int jitter, int tint, int priority) {
    if (!definition || !matrix) return nullptr;
    const bool mesh = ParticleIsMeshDefinition(*definition);
    // A counted request over the limit, or for a mesh, fails at once, whatever its priority.
    if (kind == 1 && (g_counted >= kCountedParticleSystemLimit || mesh)) return nullptr;
    void* memory = g_pool.Alloc();
    // The reserve is touched only when the main pool is empty and the caller has priority.
    if (!memory && priority) {
        memory = g_reserve.Alloc();
        if (memory && ++g_reserveInUse > g_reserveHighWater) g_reserveHighWater = g_reserveInUse;
    }
    if (!memory) return nullptr;
    auto* s = new (memory) ParticleSystem();
    const float now = ParticleClock();
    const bool started = mesh ? StartMesh(s, definition, matrix, now)
                              : StartSpriteSystem(s, definition, matrix, kind, jitter, tint, now);
    if (!started) {
        ReturnToPool(s);
        return nullptr;
    }
    if (kind == 1) ++g_counted;
    return s;
}

ParticleSystem* SpawnParticleSystem(std::uint32_t id, const RwMatrix* matrix, int kind, int jitter, int tint,
                                        int priority) {
    const ParticleDefinition* d = FindParticleDefinition(id);
    return d ? CreateParticleSystem(d, matrix, kind, jitter, tint, priority) : nullptr;
}

ParticleSystem* SpawnParticleSystemByName(const char* name, const RwMatrix* matrix, int kind, int jitter, int tint,
                                          int priority) {
    const ParticleDefinition* d = FindParticleDefinitionByName(name);
    return d ? CreateParticleSystem(d, matrix, kind, jitter, tint, priority) : nullptr;
}

// The pointer is dead on return, so walks over the active list read next before calling this. In
// the handle loop, setting the head to null unhooks it and brings up the next one.
void StopParticleSystem(ParticleSystem* s) {
    if (!s) return;
    if (s->flags & kParticleCounted) --g_counted;
    if (s->flags & kParticleLinked) {
        if (s->flags & kParticleMesh) FreeMeshSystemArrays(s);
        Unlink(s);
    }
    s->flags = 0;
    while (s->handles) ParticleHandle::Set(s->handles, nullptr);
    ReturnToPool(s);
}

// Systems keep a bare pointer to their definition and read it in updates and draws, so run this
// before a definition is freed.
void StopParticleSystemsOf(const ParticleDefinition* definition) {
    for (ParticleSystem* s = g_active; s;) {
        ParticleSystem* next = s->next;
        if (s->definition == definition) StopParticleSystem(s);
        s = next;
    }
}

void ResetParticleSortNodes() { ResetSortNodes(); }

void StopAllParticleSystems() {
    for (ParticleSystem* s = g_active; s;) {
        ParticleSystem* next = s->next;
        StopParticleSystem(s);
        s = next;
    }
    g_counted = 0;
}

void UpdateParticleSystems(float frameTime) {
    const float now = ParticleClock();
    // Frames of 16.67 ms to seconds: 1 becomes about 0.0167, 2 about 0.0333.
    const float dt = frameTime * 16.666666f / 1000.0f;
    RotateParticleRotationSets();
    int count = 0;
    for (ParticleSystem* s = g_active; s;) {
        // Saved because s may be freed below; an update callback must therefore not stop the
        // system that follows its own.
        ParticleSystem* next = s->next;
        const int keep = (s->flags & kParticleMesh) ? UpdateMeshSystem(s, dt, now) : UpdateSpriteSystem(s, dt, now);
        if (keep == 0) StopParticleSystem(s);
        ++count;
        s = next;
    }
    if (count > g_largestActive) g_largestActive = count;
}

// Uses the view of the last SetupParticleProjection, so that has to be current before sorting. For
// a moving emitter, v[1] = 2 and g = -1 at t = 3 add 49.98 - 37.485 = 12.495 to y.
float ParticleSystemDepth(const ParticleSystem* s) {
    float p[4] = {s->emitter.pos.x, s->emitter.pos.y, s->emitter.pos.z, 1.0f};
    if (s->motionFlags & 0x08) {
        float v[3], g = 0;
        ParticleEmitterMotion(*s->definition, v, &g);
        const float t = s->age;
        p[0] += v[0] * 8.33f * t;
        p[1] += v[1] * 8.33f * t + g * 8.33f * t * t / 2.0f;
        p[2] += v[2] * 8.33f * t;
    }
    float c[4];
    TransformPoint4(CurrentParticleProjection().view, p, c);
    return c[2];
}

void DrawParticleSystem(ParticleSystem* s) {
    constexpr std::uint32_t kDrawn = kParticleLive | kParticleUpdated | kParticleReady;
    if (!s || (s->flags & kDrawn) != kDrawn) return;
    if (s->flags & kParticleMesh) {
        DrawMeshSystem(s);
        return;
    }
    const ParticleDefinition* d = s->definition;
    SetState(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    SetState(rwRENDERSTATEDESTBLEND, d->additive ? rwBLENDONE : rwBLENDINVSRCALPHA);
    // Untextured systems draw flat colour.
    const void* raster = s->texture ? RwTextureGetRaster(s->texture) : nullptr;
    if (raster != g_lastRaster) {
        RwRenderStateSet(rwRENDERSTATETEXTURERASTER, const_cast<void*>(raster));
        g_lastRaster = raster;
    }
    DrawSpriteSystem(&s->sprite, s, d);
}

// Meshes go first with depth writes on; sprites follow blended with depth writes off, so the scene
// hides them but they don't hide one another, and their order shows. passBit is compared with the
// masked flag, so 0 and kParticleViewModelPass are the two values that can match.
void RenderParticles(int sorted, std::uint32_t passBit) {
    const SavedRenderStates saved;
    SetState(rwRENDERSTATEFOGENABLE, 1);
    SetState(rwRENDERSTATEVERTEXALPHAENABLE, 0);
    SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLBACK);
    SetState(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    SetState(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
    SetState(rwRENDERSTATEZTESTENABLE, 1);
    SetState(rwRENDERSTATEZWRITEENABLE, 1);
    SetState(rwRENDERSTATETEXTUREFILTER, rwFILTERLINEAR);
    for (ParticleSystem* s = g_active; s; s = s->next)
        if ((s->flags & kParticleMesh) && (s->flags & kParticleViewModelPass) == passBit) DrawParticleSystem(s);
    SetState(rwRENDERSTATEVERTEXALPHAENABLE, 1);
    SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
    SetState(rwRENDERSTATEZWRITEENABLE, 0);
    RwCamera* camera = GetLevelCamera();
    if (!camera) return;
    // Another pass may have set a raster of its own since.
    g_lastRaster = nullptr;
    // Brings the device in line with the cleared cache; an untextured first sprite would otherwise
    // skip the call and draw with the old raster.
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    if (!BeginSpriteParticleFrame(camera)) return;
    for (ParticleSystem* s = g_active; s; s = s->next) {
        if ((s->flags & kParticleMesh) || (s->flags & kParticleViewModelPass) != passBit) continue;
        if (!sorted) {
            DrawParticleSystem(s);
            continue;
        }
        const float z = ParticleSystemDepth(s);
        // Systems 2000 units or more behind the camera are left out.
        if (z > -2000.0f) InsertSorted(s, z);
    }
    if (sorted) {
        DrawSortedSystems(g_sortRoot);
        // The nodes are back on the free list, so an old root would lead the next pass into reused
        // nodes.
        g_sortRoot = nullptr;
    }
}

int ParticleSortNodesInUse() { return g_sortNodesInUse; }
int ParticleSortNodesHighWater() { return g_sortNodesHighWater; }
const void* LastParticleRaster() { return g_lastRaster; }

ParticleSystem* ActiveParticleSystems() { return g_active; }

int ActiveParticleSystemCount() {
    int n = 0;
    for (ParticleSystem* s = g_active; s; s = s->next) ++n;
    return n;
}

int CountedParticleSystemCount() { return g_counted; }
int PriorityParticleSystemsInUse() { return g_reserveInUse; }
int PriorityParticleSystemsHighWater() { return g_reserveHighWater; }

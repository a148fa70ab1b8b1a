#pragma once
// The live particle systems of the running level: two fixed pools (700
// records and a reserve of 50 for priority requests), the active list
// (newest first), the counted systems of bullet impacts and the like (41 at
// most), and the handles through which other objects learn that a system
// has ended. A sprite system keeps no per-particle state here: its age is
// all the drawing needs.

#include "platform/rw/rw_matrix.h"
#include "render/mesh_particles.h"
#include "render/sprite_particles.h"
#include "world/entity/entity_handle.h"

#include <cstdint>

class FixedPool;
struct ParticleDefinition;
struct ParticleHandle;
struct RwTexture;

constexpr int kParticleSystems = 700;
constexpr int kParticlePrioritySystems = 50;
constexpr int kCountedParticleSystemLimit = 41;

enum ParticleSystemFlags : std::uint32_t {
    kParticleLive = 0x01,
    kParticleUpdated = 0x02,
    kParticleLinked = 0x04,
    kParticleReady = 0x08,
    kParticleMesh = 0x10,
    kParticleCounted = 0x20,
    kParticleViewModelPass = 0x40,
};

struct ParticleSystem;
// Called at each update with the frame's seconds; 0 ends the system.
using ParticleUpdateCallback = int (*)(ParticleSystem* system, float seconds);
// Moves the emitter to the owner's point named by the word; 0 once the
// owner or its point is gone.
using ParticleOwnerFollow = int (*)(EntityHandle owner, std::uint32_t word, RwMatrix* emitter);

struct ParticleSystem {
    RwMatrix emitter{};
    std::uint32_t flags = 0;
    const ParticleDefinition* definition = nullptr;  // borrowed
    ParticleSystem* previous = nullptr;
    ParticleSystem* next = nullptr;
    float startTime = 0;  // particle clock, milliseconds
    float lastUpdateTime = 0;
    float age = 0;  // seconds
    RwTexture* texture = nullptr;
    // Sprite: 1, or 9 when the emitter moves (bit 0x08 moves the depth key).
    // Mesh: 0x01 still emitting, 0x04 a child was spawned.
    std::uint32_t motionFlags = 0;
    // Sprite: the parameter block the drawing sends; its draw time is the
    // age before the last update step.
    SpriteSystemParams sprite{};
    // Mesh: the particles' matrices and states, flown step by step.
    MeshSystemPart mesh{};
    bool tinted = false;
    EntityHandle owner = 0;
    ParticleUpdateCallback updateCallback = nullptr;
    std::uint32_t callbackWord = 0;
    // The follower an update callback that follows an owner calls.
    ParticleOwnerFollow follow = nullptr;
    ParticleHandle* handles = nullptr;
};

struct ParticleHandle {
    ParticleHandle* next = nullptr;
    ParticleHandle* previous = nullptr;
    ParticleSystem* system = nullptr;

    // Joins the system's handle list (leaving the one it was in); the same
    // system again changes nothing.
    static void Set(ParticleHandle* handle, ParticleSystem* system);
    static void Release(ParticleHandle* handle) { Set(handle, nullptr); }
};

// Start list: creates the pools; restart and shutdown stop every system.
void ParticleSystemsInit();
void ParticleSystemsShutdown();
const FixedPool& ParticleSystemPool();
const FixedPool& ParticlePrioritySystemPool();

// kind 1: a counted system (refused at 41 live, never jittered, never a
// mesh); jitter: an ordinary system's emitter moves by r x 30 - 15 in x and
// z; priority: the reserve may be used. None when refused or no record is free.
ParticleSystem* CreateParticleSystem(const ParticleDefinition* definition, const RwMatrix* matrix, int kind,
                                     int jitter, int tint, int priority);
// By id through the definitions' id map, or by name ("%s.dpp").
ParticleSystem* SpawnParticleSystem(std::uint32_t id, const RwMatrix* matrix, int kind, int jitter, int tint,
                                        int priority);
ParticleSystem* SpawnParticleSystemByName(const char* name, const RwMatrix* matrix, int kind, int jitter, int tint,
                                          int priority);
// Back to its pool; every handle to it is set to none.
void StopParticleSystem(ParticleSystem* system);
void StopParticleSystemsOf(const ParticleDefinition* definition);
void StopAllParticleSystems();
// Every sort node back to the free list (a level restart).
void ResetParticleSortNodes();

// One frame: frame time in 60 Hz frames. A finite sprite system ends at the
// first update whose new age exceeds duration + lifetime + 0.1 s.
void UpdateParticleSystems(float frameTime);

// One drawing pass (the frame renderer's effects pass is sorted with pass
// bit 0, the view-model pass unsorted with 0x40): the systems whose flag
// 0x40 equals the pass bit, mesh systems first; sprite systems in depth
// order, far first, when sorted (a key at camera z -2000 or less, or no
// free sort node, is not drawn). Nothing without a level camera.
void RenderParticles(int sorted, std::uint32_t passBit);
// One system, when live, updated and ready.
void DrawParticleSystem(ParticleSystem* system);
// The depth key of a sprite system: its emitter, moved by its motion when
// the motion flag 0x08 is set, in camera space (the projection's view).
float ParticleSystemDepth(const ParticleSystem* system);
int ParticleSortNodesInUse();
int ParticleSortNodesHighWater();
// The texture raster the sprite drawing last set (forgotten at every pass).
const void* LastParticleRaster();

ParticleSystem* ActiveParticleSystems();
int ActiveParticleSystemCount();
int CountedParticleSystemCount();
int PriorityParticleSystemsInUse();
int PriorityParticleSystemsHighWater();

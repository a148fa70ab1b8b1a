#pragma once
// Triggered and scheduled particle effects. A particle trigger's enabled
// slot becomes a record here: after its delay it starts a particle system
// at the trigger (moved by the slot's offset), plays a sound alias and may
// set off a blast. A repeating slot schedules, at random intervals, a
// random number of firings at random points inside the trigger's volume;
// the other slots can ride along with a repeating slot 0 as its followers.
// One-shot records go once their system and sound have ended.

#include "god/god_id.h"
#include "platform/rw/rw_matrix.h"
#include "render/particle_systems.h"
#include "world/proximity/trigger_ref.h"

#include <cstdint>

class Trigger;

// One effect slot of a particle trigger, as the trigger's attributes fill it.
struct TriggeredParticleParams {
    std::int16_t enabled = 0;
    std::int16_t useTriggerRotation = 0;
    std::uint32_t definition = 0;
    float delay = 0.0f;  // seconds
    RwV3d offset{0.0f, 0.0f, 0.0f};
    GodID soundAlias;
    std::int16_t soundAtPlayer = 0;
    std::int16_t offsetIsAbsolute = 0;
    std::int32_t explosion = 0;
    float explosionRadius = 0.0f;
    float explosionValue = 0.0f;
    float explosionValues[5] = {};
    // The hit record's last six values, in the order the hit takes them.
    float explosionParams[6] = {};
    std::int32_t repeating = 0;
    std::int32_t repeatLimit = 0;  // -1 unlimited
    float intervalRange[2] = {};   // frames between repeats
    std::int32_t count = 0;        // 0: drawn from the range
    std::int32_t countRange[2] = {};
    float firingDelayRange[2] = {};  // frames from a repeat to each firing
    std::int32_t tintOption = 0;
};

struct TriggeredParticle {
    std::uint32_t definition = 0;
    int slot = 0;
    float delay = 0.0f;  // frames
    RwV3d offset{0.0f, 0.0f, 0.0f};
    std::int16_t fired = 0;
    std::int16_t soundAtPlayer = 0;
    std::int16_t useTriggerRotation = 0;
    std::int16_t offsetIsAbsolute = 0;
    GodID soundAlias;
    ParticleHandle system;
    std::int32_t explosion = 0;
    float explosionRadius = 0.0f;
    float explosionValue = 0.0f;
    float explosionValues[5] = {};
    TriggerRef trigger;
    std::uintptr_t voice = 0;  // 0 for none
    float explosionParams[6] = {};
    std::int32_t repeating = 0;
    std::int32_t repeatLimit = 0;
    std::int32_t repeatsDone = 0;
    float intervalMin = 0.0f, intervalMax = 0.0f;
    float framesToNextRepeat = 0.0f;
    std::int32_t pendingCount = 0;
    std::int32_t countMin = 0, countMax = 0;
    float firingDelayMin = 0.0f, firingDelayMax = 0.0f;
    TriggeredParticle* next = nullptr;
    TriggeredParticle* previous = nullptr;
    TriggeredParticle* nextFollower = nullptr;
    TriggeredParticle* previousFollower = nullptr;
    std::int32_t tintOption = 0;
};

constexpr int kTriggeredParticles = 175;

// What the effects need of the level objects and the sound layer,
// installed by the game; a service left out does nothing.
struct TriggeredParticleServices {
    // The trigger's world matrix (none when it has none).
    const RwMatrix* (*triggerMatrix)(Trigger* trigger) = nullptr;
    // A random point of the trigger's volume in world space.
    bool (*randomPointInTrigger)(Trigger* trigger, RwV3d* out) = nullptr;
    // A particle trigger drops its reference to a removed record.
    void (*forgetEmitter)(Trigger* trigger, TriggeredParticle* record) = nullptr;
    // The alias on the global voice manager at a position: the voice, 0
    // for none (a stream counts as none).
    std::uintptr_t (*playSound)(GodID alias, const RwV3d* position) = nullptr;
    bool (*voicePlaying)(std::uintptr_t voice) = nullptr;
    void (*setVoicePosition)(std::uintptr_t voice, const RwV3d* position) = nullptr;
    // A blast at the centre: the sections' sphere query (kind 2052, the
    // radius on all three axes) and then the local player's reaction, with
    // the hit's strength and its eleven further values.
    void (*explode)(const RwV3d* centre, float radius, float value, const float values[11]) = nullptr;
};

TriggeredParticleServices& GetTriggeredParticleServices();
void SetTriggeredParticleServices(const TriggeredParticleServices& services);

// Start list: both pools; restart: every record removed; shutdown: removed
// and the pools destroyed.
void TriggeredParticlesInit();
void TriggeredParticlesLevelStart();
void TriggeredParticlesLevelEnd();
// The frame tick (frame time in 60 Hz frames); nothing without a local player.
void UpdateTriggeredParticles(float frameTime);

// A record filled from the slot, or none when the pool is empty.
TriggeredParticle* CreateTriggeredParticle(Trigger* trigger, int slot, const TriggeredParticleParams& params);
// A record of the active list (newest first).
TriggeredParticle* AddTriggeredParticle(Trigger* trigger, int slot, const TriggeredParticleParams& params);
// A follower of leader, in its chain right after it.
TriggeredParticle* AddScheduledParticle(TriggeredParticle* leader, Trigger* trigger, int slot,
                                        const TriggeredParticleParams& params);
// Stops its system, tells a particle trigger, frees its scheduled firings,
// then removes the rest of its follower chain.
void RemoveTriggeredParticle(TriggeredParticle* record);
void RemoveAllTriggeredParticles();

// The effect's matrix: the trigger's whole matrix (use-rotation) or only
// its position, at the origin when dropPosition; then the offset, as the
// position (absolute) or through the matrix.
RwMatrix BuildTriggeredEffectMatrix(const TriggeredParticle* record, bool dropPosition);

TriggeredParticle* ActiveTriggeredParticles();
int TriggeredParticleCount();
int ScheduledParticleCount();

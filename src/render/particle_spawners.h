#pragma once
// The 128 particle spawners: each repeats a particle effect on an owner (an
// entity's attach point, or a flying projectile) every so many frames,
// optionally filling the way its owner moved with systems one spacing
// apart, or keeping one system attached that follows the owner.

#include "render/particle_systems.h"
#include "world/entity/entity_handle.h"

#include <cstdint>

class GameEntity;
class ShotSource;
struct RwV3d;

constexpr int kParticleSpawners = 128;
constexpr std::int32_t kEndlessRepeats = 0x7FFFFFFF;

// An attach point index 0-99 names "PTa0".."PTj9" (first character in the
// highest byte); -1 is none; anything else is a tag as it stands.
std::uint32_t ParticleAttachTag(std::int32_t indexOrTag);

struct ParticleSpawner {
    std::uint32_t definition = 0;  // 0 stops the spawner at its next due spawn
    std::int32_t repeatsLeft = 0;  // kEndlessRepeats; below 0 spent
    float timer = 0;               // frames to the next spawn
    float delay = 0;               // frames between spawns
    std::uint32_t attachTag = 0;
    std::int32_t ownerKind = 0;  // 0 free, 1 entity, 2 projectile
    EntityHandle ownerEntity = 0;
    const ShotSource* ownerObject = nullptr;
    float spacing = 0;  // trail spacing; 0 or less: no trail
    float lastPosition[3] = {};
    std::int32_t firstSpawn = 0;
    std::int32_t attached = 0;
    ParticleHandle system;
    std::uint8_t skipChance = 255;

    void Setup(std::uint32_t definitionId, std::int32_t repeats, std::int32_t attach, float delayFrames);
    void SetAttachPoint(const void* owner, std::int32_t indexOrTag, std::int32_t kind);
    // x held to [0, 1], times 255, truncated.
    void SetChance(float x);
    void Stop();
    void Reset();
    // One frame (60 Hz units); a final position replaces the spawn position.
    void Update(const RwV3d* finalPosition, float frameTime);
};

// The first free spawner; with all busy, spawner 0 after a last update and a stop.
ParticleSpawner* ParticleSpawnerAlloc();
ParticleSpawner* ParticleSpawnerAt(int i);
int ParticleSpawnersInUse();

// Reset all 128.
void ParticleSpawnersInit();
void ParticleSpawnersLevelStart();
void ParticleSpawnersLevelEnd();
void ParticleSpawnersUpdate(float frameTime);

// Every spawner of the owner (an entity, or a projectile) gets a last
// update (at the final position when given) and is stopped.
void ParticleSpawnersKillOwner(const void* owner, const RwV3d* finalPosition = nullptr);
void ParticleSpawnersKillOwner(const ShotSource* owner, const RwV3d* finalPosition = nullptr);

// A projectile's trail: never attached; the value is the spacing.
void ParticleSpawnerStart(const ShotSource* owner, int ownerKind, std::uint32_t particle, int repeat, float delay,
                          std::uint32_t attach, float value);
// An entity's spawner at one of its attach points.
ParticleSpawner* ParticleSpawnerOnEntity(GameEntity* entity, std::uint32_t particle, std::int32_t repeats,
                                         std::int32_t attachPoint, float delayFrames, std::int32_t attached);

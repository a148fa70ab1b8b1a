#pragma once
// The 128 particle spawners. (Placeholder until the effects are built.)

// Resets the spawners.
void ParticleSpawnersInit();
void ParticleSpawnersLevelStart();
void ParticleSpawnersLevelEnd();
void ParticleSpawnersUpdate(float frameTime);

#include <cstdint>

// Recording stand-ins for the spawner calls until the spawners are built
// (the effect request log, render/particles.h): a trail set up on an owner
// at an attach point, and every spawner of an owner stopped.
void ParticleSpawnerStart(const void* owner, int ownerKind, std::uint32_t particle, int repeat, float delay,
                          std::uint32_t attach, float value);
void ParticleSpawnersKillOwner(const void* owner);

#include "render/particle_spawners.h"

void ParticleSpawnersInit() {}
void ParticleSpawnersLevelStart() {}
void ParticleSpawnersLevelEnd() {}
void ParticleSpawnersUpdate(float frameTime) {}

#include "render/particles.h"

#include <cstdio>

void ParticleSpawnerStart(const void*, int ownerKind, std::uint32_t particle, int repeat, float delay,
                          std::uint32_t attach, float) {
    char text[96];
    std::snprintf(text, sizeof text, "spawner %08x repeat %d delay %.1f attach %u kind %d", particle, repeat, delay,
                  attach, ownerKind);
    EffectRequestLogAdd(text);
}

void ParticleSpawnersKillOwner(const void*) {}

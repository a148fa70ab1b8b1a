#include "render/particle_spawners.h"

void ParticleSpawnersInit() {}
void ParticleSpawnersLevelStart() {}
void ParticleSpawnersLevelEnd() {}
void ParticleSpawnersUpdate(float frameTime) {}

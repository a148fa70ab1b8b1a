#pragma once
// The 128 particle spawners. (Placeholder until the effects are built.)

// Resets the spawners.
void ParticleSpawnersInit();
void ParticleSpawnersLevelStart();
void ParticleSpawnersLevelEnd();
void ParticleSpawnersUpdate(float frameTime);

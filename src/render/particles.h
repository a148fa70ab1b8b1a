#pragma once
// The particle module's hooks for the game flow's lists and its frame, and
// the level's particle mesh models.

#include "core/fixed_pool.h"

// Creates the system pools (render/particle_systems.h) and the definitions'
// id map (render/particle_definitions.h).
void ParticlesInit();
void ParticlesLevelStart();
// The level start's body (unload 0); with unload set it also clears the
// decals and drops the definitions and the texture dictionary.
void ParticlesRestart(int unload);
void ParticlesLevelEnd();
// One frame of the particle systems (frame time in 60 Hz frames).
void UpdateParticles(float frameTime);

// The surface impacts and decals asked for append a line each to one log
// of fixed lines (at most 512 kept, each cut to 95 characters), so that
// tests can see what was asked without a shot allocating. The systems
// themselves are spawned and stopped by render/particle_systems.h.
#include <string>
#include <vector>

struct RpAtomic;

// A copy of the lines kept, oldest first.
std::vector<std::string> EffectRequestLines();
void ClearEffectRequestLog();
void EffectRequestLogAdd(const char* line);
// The particle mesh models by name, compared case-insensitively with ".rp2"
// appended (50 at most); none when not there.
RpAtomic* FindParticleMesh(const char* name);
// A name of at most 19 characters with its ".rp2"; false when full or too long.
bool AddParticleMesh(const char* fileName, RpAtomic* atomic);
// Destroys the models the level data brought; also at level end.
void ClearParticleMeshes();
// The level's particle meshes block: a count, that many 44-byte names, then
// the models as clump chunks; a name is taken only when its model reads.
// Names of 20 characters or more and models past the 50th are dropped.
struct RwStream;
void ReadParticleMeshes(RwStream* stream);

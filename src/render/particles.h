#pragma once
// The particle systems. (Placeholder until the effects are built.)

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

// Recording stand-ins for the effect requests until the effects are built:
// each request appends a line to one log (at most 512 kept), so that tests
// and the demo can see what was asked.
#include <cstdint>
#include <string>
#include <vector>

struct RpAtomic;
struct RwMatrix;

std::vector<std::string>& EffectRequestLog();
void EffectRequestLogAdd(const std::string& line);
// "particle ID at X,Y,Z kind K": a handle (never 0) the caller may stop.
std::uint32_t SpawnParticleSystem(std::uint32_t id, const RwMatrix* matrix, int kind, int option, int a, int b);
// "stop H"; 0 does nothing.
void StopParticleSystem(std::uint32_t handle);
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

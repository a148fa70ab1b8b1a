#pragma once
// The particle systems. (Placeholder until the effects are built.)

#include "core/fixed_pool.h"

// Creates the system pools m_dppSystemFreeList (700 x 336) and
// m_dppSystemFreeListPriority (50 x 336), the definition map and the particle free list.
void ParticlesInit();
void ParticlesLevelStart();
void ParticlesLevelEnd();
void UpdateParticles();
const FixedPool& ParticleSystemPool();
const FixedPool& ParticlePrioritySystemPool();

#include "render/particles.h"

namespace {
FixedPool g_dppSystemFreeList;
FixedPool g_dppSystemFreeListPriority;
}  // namespace

void ParticlesInit() {
    g_dppSystemFreeList.Create(700, 336, "m_dppSystemFreeList", 16, false);
    g_dppSystemFreeListPriority.Create(50, 336, "m_dppSystemFreeListPriority", 16, false);
}

void ParticlesLevelStart() {}
void ParticlesLevelEnd() {
    g_dppSystemFreeList.Destroy(false);
    g_dppSystemFreeListPriority.Destroy(false);
}

void UpdateParticles() {}
const FixedPool& ParticleSystemPool() { return g_dppSystemFreeList; }
const FixedPool& ParticlePrioritySystemPool() { return g_dppSystemFreeListPriority; }

#include "actors/projectile_generators.h"

namespace {
FixedPool g_freeGeneratorList;
}  // namespace

void ProjectileGeneratorsInit() { g_freeGeneratorList.Create(40, 528, "m_freeGeneratorList", 16, false); }

void ProjectileGeneratorsLevelStart() {}
void ProjectileGeneratorsLevelEnd() { g_freeGeneratorList.Destroy(false); }

void ProjectileGeneratorsUpdate(float frameTime) {}
const FixedPool& ProjectileGeneratorPool() { return g_freeGeneratorList; }

#pragma once
// Projectile generators. (Placeholder until the player, weapons and vehicles are built.)

#include "core/fixed_pool.h"

// Creates the pool m_freeGeneratorList (40 x 528) and clears the handle table.
void ProjectileGeneratorsInit();
void ProjectileGeneratorsLevelStart();
void ProjectileGeneratorsLevelEnd();
void ProjectileGeneratorsUpdate(float frameTime);
const FixedPool& ProjectileGeneratorPool();

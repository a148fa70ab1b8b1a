#include "world/collision/collision_stats.h"

#include "world/collision/collision_programs.h"

namespace {
// Counts over every query of the program, for tests and profiling.
CollisionStats g_stats;
}  // namespace

CollisionStats& GetCollisionStats() { return g_stats; }

void ResetCollisionCounters() { g_stats = CollisionStats{}; }

void CollisionStatsEndFrame() { g_stats = CollisionStats{}; }

void CollisionBoundsHook(const RwV3d*, const RwV3d*) { ForgetResidentCollisionProgram(); }

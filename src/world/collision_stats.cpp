/*
 * Gives the three collision hooks empty bodies; arguments passed are ignored.
 */
#include "world/collision_stats.h"

void ResetCollisionCounters() {}
void CollisionStatsEndFrame() {}
void CollisionBoundsHook(const RwV3d*, const RwV3d*) {}

#include "world/collision_stats.h"

void ResetCollisionCounters() {}
void CollisionStatsEndFrame() {}

#pragma once
// The collision code's statistics words and the box hook of the entity
// update. Nothing reads what they change, so all three are empty.

#include "platform/rw/rw_v3d.h"

// Start list, restart list and every frame.
void ResetCollisionCounters();
// End of every frame and the shutdown list.
void CollisionStatsEndFrame();
// The box of a moving entity with world collision, each frame.
void CollisionBoundsHook(const RwV3d* boxMin, const RwV3d* boxMax);

#pragma once
// The collision code's statistics words. Nothing reads them, so both hooks
// are empty.

// Start list, restart list and every frame.
void ResetCollisionCounters();
// End of every frame and the shutdown list.
void CollisionStatsEndFrame();

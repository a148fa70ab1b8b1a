#pragma once
// The collision code's statistics words and the box hook of the entity
// update. The counters are cleared at start, restart and every frame, and
// at the end of every frame; nothing in the game reads them, the tests and
// the benchmarks do.

#include "platform/rw/rw_v3d.h"

struct CollisionStats {
    int moves = 0;          // MoveEllipsoid and MoveEllipsoidRiding
    int sweeps = 0;         // SweepEntityAgainstWorld
    int playerMoves = 0;    // MovePlayerEllipsoid
    int entityPasses = 0;   // entity-against-entity passes asked for
    int lineQueries = 0;    // WorldLineQuery
    int worldQueries = 0;   // WorldCollisionQuery
};

CollisionStats& GetCollisionStats();

// Start list, restart list and every frame.
void ResetCollisionCounters();
// End of every frame and the shutdown list.
void CollisionStatsEndFrame();
// The box of a moving entity with world collision, each frame. It loads the
// sector box program, so no collision program stays resident.
void CollisionBoundsHook(const RwV3d* boxMin, const RwV3d* boxMax);

#pragma once
// The per-frame update of every entity: each live entity of the 16 lists
// runs its update steps, then the deferred-destroy pass releases what is
// due. The steps themselves are GameEntity's virtual operations.

#include "platform/rw/rw_v3d.h"

class GameEntity;

// Runs every entity's update steps with the frame time.
void UpdateEntities();
// The entity whose steps run now, none between entities.
GameEntity* EntityBeingUpdated();

// Turns a collision correction from start to end into velocity.
void WorldContactResponse(GameEntity* entity, const RwV3d* start, const RwV3d* end, float dt);
// The height of the ground below a point (its own height when none is
// found within 4000 units).
float GroundHeightBelow(const RwV3d* p);

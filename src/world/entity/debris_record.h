#pragma once
// The tumble of a destroyed object: it spins off its start orientation,
// falls, bounces on the height it started at and settles upright. One per
// entity at most, from the general heap.

#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_v3d.h"

struct DebrisRecord {
    RwMatrix start;  // the root frame's local matrix at the start
    RwV3d angles;    // Euler angles in radians, 0 at the start
    RwV3d angularVelocity;  // radians per second
    float verticalSpeed;    // world units per second, up positive
    float groundHeight;
};
static_assert(sizeof(DebrisRecord) == 96, "a debris record is 96 bytes");

// A new record (none without memory): size a := size x (0.6 .. 1.4), at
// least minimum, spin up to 0.2625 a about each axis, thrown up at 300 a.
DebrisRecord* DebrisCreate(const RwMatrix* start, float size, float minimum, float ground);
// One frame of the tumble on the matrix; 0 once it settled.
int DebrisStep(DebrisRecord* record, RwMatrix* matrix);

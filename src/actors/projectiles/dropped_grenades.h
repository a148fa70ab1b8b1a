#pragma once
// Live grenades that a script lets fall anywhere: type 2 the stick grenade,
// any other the frag, each with its settings in the next of eight records
// taken in turn (the ninth drop reuses the first's).

#include "platform/rw/rw_types.h"

class Projectile;

constexpr int kDroppedGrenadeRecords = 8;

// The grenade, or none when its pool is full; strength is its damage and
// blast, the fuse in frames.
Projectile* DropGrenadeAtLocation(int type, const RwV3d& at, float strength, float fuseFrames);

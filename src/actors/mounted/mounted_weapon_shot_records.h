#pragma once
// The spawn records of the mounted weapons' bullets. A bullet reads its
// record until it is gone, so no record ever changes while it is handed
// out: each damage value has a record of its own, shared by every gun and
// shot of that damage. The records live for the whole program.

#include "actors/projectiles/projectile_params.h"

// The records a full table reuses, oldest first.
constexpr int kMountedShotRecords = 64;

// The bullet record of the damage (a bullet, every other field zero).
const ProjectileParams* MountedWeaponShotRecord(float damage);

#pragma once
// Bone turns of a procedural pose, shared by the vehicles' wheels and the
// tanks' turret, gun, hatches and wobbles.

#include "core/math_routines.h"
#include "platform/rw/rw_types.h"

struct AnimPose;

// The turn of some degrees about an axis of any length; no turn for a
// zero angle or an axis too short to have a direction.
Quat PoseAxisTurn(const RwV3d& axis, float degrees);
// A bone's turn in the pose: it replaces the bone's rotation, or it is
// composed onto it. Nodes outside the pose are left alone.
void PoseTurnBone(AnimPose& pose, int node, const RwV3d& axis, float degrees, bool replace);

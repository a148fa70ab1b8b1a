#pragma once
// The compass's look-ahead along an objective's path: the parameter a set
// squared distance K further along the path from the player's own place,
// toward the target. The step s and its adjustment a are kept by the
// objective from frame to frame, so each search starts from the last step.

#include "platform/rw/rw_v3d.h"

// The point of the path at a parameter (clamped into 0..1 by the caller's
// path); false when there is none.
using CompassPathPoint = bool (*)(const void* path, float t, RwV3d* out);

struct CompassLookaheadState {
    float lookaheadSq = -1.0f;  // K; -1 unset
    float step = -1.0f;         // s; -1 unset
    float adjust = 0.0f;        // a
};

// g: the player's parameter, h: the target's. Answers the look-ahead
// parameter t (h when h = g). vehicle picks the default K.
float CompassLookaheadParameter(const void* path, CompassPathPoint point, float g, float h, bool vehicle,
                                CompassLookaheadState& state);

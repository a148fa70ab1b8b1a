#pragma once
// The root movement of a run of animations played one after another, as
// the transitions of the transition map make it: each animation's root
// translation turned by the root rotations of the animations before it.

#include "platform/rw/rw_v3d.h"

#include <cstdint>

// An animation's first translation and rotation key events; false when no
// loaded bank has it. hasRotation false: no rotation event.
using RootMotionLookup = bool (*)(std::uint32_t animationId, RwV3d* translation, float rotation[4],
                                  bool* hasTranslation, bool* hasRotation);

// The root motion of an animation of the loaded banks (a RootMotionLookup).
bool FindRootMotion(std::uint32_t animationId, RwV3d* translation, float rotation[4], bool* hasTranslation,
                    bool* hasRotation);

// Sums into offset the root movement of the count animations ids names, as
// lookup gives them (a null lookup gives none). False when an animation is
// not found or has no translation; it adds nothing and the sum goes on.
bool SumRootMotion(const std::uint32_t* ids, int count, RootMotionLookup lookup, RwV3d* offset);

// The distance a transition covers: the offset's length plus the 33 a
// moving transition adds; 0 when it does not move.
float TransitionDistance(const RwV3d& offset);

#pragma once
// Binding a model's animation hierarchy to the animation system.

struct RpClump;
struct RpHAnimHierarchy;

// With no hierarchy given: the clump's own hierarchy gets a game
// interpolator of its own (replacing any it had) whose poses use the
// model's default translations, and, for a skinned model, its node matrices
// start in the bind pose. Then every atomic of the clump is skinned to the
// hierarchy (the given one, or its own).
void AnimBindClumpHierarchy(RpClump* clump, RpHAnimHierarchy* hierarchy);
// Frees the game interpolator of a hierarchy (before the model goes).
void AnimReleaseHierarchyInterpolator(RpHAnimHierarchy* hierarchy);

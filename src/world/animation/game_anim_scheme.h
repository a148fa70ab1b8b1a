#pragma once
// The game's interpolation scheme, 0x1142: key frame blocks as anim_keys.h
// describes them, evaluated by slerp of the bracketing rotation keys and
// linear interpolation of the translation keys.

#include <cstdint>

class AnimInterpolator;
struct RwMatrix;

// Registers the scheme; false when it cannot be (it is already there, or 16 are).
bool RegisterGameAnimScheme();

// Evaluates the interpolator's key block at its time into its pose: every
// node, or only the root node (block byte 5). A track holds its last key
// past its end and when it has only one.
void GameAnimSchemeEvaluate(AnimInterpolator* interpolator, bool rootOnly);
// The pose into local matrices of the first `count` nodes: each node's
// rotation, the model's default translation where there is one, then the
// pose's translations. Mode 1 mirrors: each node takes its partner's
// rotation with y and z negated, and translations have x negated.
void AnimSchemeApply(const AnimInterpolator* interpolator, RwMatrix* locals, int count, int mode);

// The left/right partner of a node of the 64-node skeleton: 8 and 9, 10 to
// 23 and 24 to 37, 39 to 42 and 43 to 46; any other node is its own.
int AnimMirrorNode(int node);

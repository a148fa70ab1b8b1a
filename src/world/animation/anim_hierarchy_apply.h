#pragma once
// Writes the pose of a hierarchy's interpolator into its node matrices and
// the frames of its nodes: local matrices from the pose (identity for every
// node while the interpolator is root-only), a uniform scale at the first
// node, then a walk down the nodes with a stack of parent matrices.

struct RpHAnimHierarchy;

enum AnimApplyMode : int {
    eAnimApplyPlain = 0,
    // Mirrored through the left/right node partners.
    eAnimApplyMirrorNodes = 1,
    // The whole model mirrored by a negative x scale at the first node.
    eAnimApplyMirrorScale = 2,
};

// Nothing for a hierarchy without a game interpolator.
void AnimHierarchyApply(RpHAnimHierarchy* hierarchy, int mode, float scale);

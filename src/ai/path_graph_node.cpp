/*
 * Turns a node's stored quaternion into a facing vector by normalising it and taking the at axis
 * of its rotation matrix.
 */
#include "ai/path_graph_node.h"

#include "core/math_routines.h"

const RwV3d* PathGraphNodeDirection(const PathGraphNode* node, RwV3d* out) {
    // A null answer leaves out unwritten.
    if (!node || (node->flags & PathGraphNode::kHasOrientation) == 0) return nullptr;
    Quat q{node->orientation[0], node->orientation[1], node->orientation[2], node->orientation[3]};
    QuatNormalize(&q, &q);
    RwMatrix rotation{};
    MatrixFromQuat(&rotation, &q);
    *out = rotation.at;
    return out;
}

#pragma once
// A node of the level's path graph as named places read it: a flags word
// (bit 0: the node has an orientation), its position and its orientation.

#include "platform/rw/rw_v3d.h"

#include <cstdint>

struct PathGraphNode {
    static constexpr std::uint32_t kHasOrientation = 0x1;

    std::uint32_t flags = 0;
    RwV3d position{0.0f, 0.0f, 0.0f};
    float orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // quaternion x, y, z, w
};

// The direction the node faces (the "at" axis of its orientation), written
// to out and answered; none when the node has no orientation.
const RwV3d* PathGraphNodeDirection(const PathGraphNode* node, RwV3d* out);

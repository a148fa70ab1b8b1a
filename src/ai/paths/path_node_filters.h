#pragma once
// The numbered node filters of the nearest-node search: each takes (node,
// index, query, squared distance) and answers nonzero to accept. The cheap
// tests (height, radius, flags) come before any collision query.

#include "ai/paths/path_graph.h"

class PathNodeFilters {
public:
    static constexpr int kCount = 17;
    // Filter 0 to 16; none for other types.
    static NodeFilter Get(int type);

    static int Filter0(PathGraphNode* node, int index, NodeQuery* query, float dist2);
    static int Filter1(PathGraphNode* node, int index, NodeQuery* query, float dist2);
    static int Filter2(PathGraphNode* node, int index, NodeQuery* query, float dist2);
    static int Filter3(PathGraphNode* node, int index, NodeQuery* query, float dist2);
    static int Filter4(PathGraphNode* node, int index, NodeQuery* query, float dist2);
    static int Filter5(PathGraphNode* node, int index, NodeQuery* query, float dist2);
    static int Filter6(PathGraphNode* node, int index, NodeQuery* query, float dist2);
    static int Filter7(PathGraphNode* node, int index, NodeQuery* query, float dist2);
    static int Filter8(PathGraphNode* node, int index, NodeQuery* query, float dist2);
    static int Filter9(PathGraphNode* node, int index, NodeQuery* query, float dist2);
    static int Filter10(PathGraphNode* node, int index, NodeQuery* query, float dist2);
    static int Filter11(PathGraphNode* node, int index, NodeQuery* query, float dist2);
    static int Filter12(PathGraphNode* node, int index, NodeQuery* query, float dist2);
    static int Filter13(PathGraphNode* node, int index, NodeQuery* query, float dist2);
    static int Filter14(PathGraphNode* node, int index, NodeQuery* query, float dist2);
    static int Filter15(PathGraphNode* node, int index, NodeQuery* query, float dist2);
    static int Filter16(PathGraphNode* node, int index, NodeQuery* query, float dist2);
};

// Collision classes of the segment tests.
constexpr std::uint32_t kNodeSegmentClass = 0x20000;
constexpr std::uint32_t kTargetSegmentClass = 0x400000;

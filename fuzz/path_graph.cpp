// The path graph loader on outside bytes: the block is checked and, when it
// loads, searched the ways the AI searches it: nearest nodes through every
// filter, an A* search from the first node to the last, corner partners,
// occupancy, blocking and a restart.

#include "ai/astar_requests.h"
#include "ai/path_graph.h"
#include "god/god_database.h"
#include "input_balance.h"
#include "platform/rw/rw_stream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool started = [] {
        GodAssetPoolsInit();
        PathGraph::Start();
        return true;
    }();
    (void)started;
    const InputBalance balance;
    if (size > 1 << 20) return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    if (!stream) return 0;
    const bool loaded = PathGraph::Load(stream);
    RwStreamClose(stream, nullptr);
    if (!loaded) return 0;

    const int count = PathGraph::NodeCount();
    NodeHit hits[25];
    for (int filter = 0; filter <= 16; ++filter) {
        // No section is loaded: the segment tests find nothing in the way.
        NodeQuery q;
        q.position = count > 1 ? PathGraph::GetNode(1)->position : RwV3d{0, 0, 0};
        q.radius = 3000.0f;
        q.filter = PathGraph::GetNodeFilter(filter);
        q.results = hits;
        q.resultCapacity = 25;
        q.exhaustive = filter & 1;
        PathGraph::FindNearestNode(&q, filter & 2);
    }
    for (int i = 1; i < count; ++i) {
        PathGraphNode* node = PathGraph::GetNode(i);
        PathGraph::FindConnectedCorner(node);
        RwV3d offset, angles;
        node->GetPeekOffset(&offset, &angles);
        PathGraph::SetNodeOccupant(nullptr, node, i & 1);
    }
    if (count > 1) {
        std::int16_t path[100];
        AStarRequest r;
        r.costFn = AStarSearch::GetCostFn(0);
        r.heuristicFn = AStarSearch::GetHeuristicFn(0);
        r.filterFn = AStarSearch::GetSearchFilter(count & 3);
        r.pathCapacity = 100;
        r.path = path;
        r.startIndex = 1;
        r.startNode = PathGraph::GetNode(1);
        r.endIndex = count - 1;
        r.endNode = PathGraph::GetNode(count - 1);
        AStarRequests::Start(&r, 1, eAStarKindPath, 1);
        if (AStarRequests::Start(&r, 2, eAStarKindPath, 0) == 0)
            for (int frame = 0; frame < 12; ++frame) AStarRequests::Tick();
        PathGraph::BlockNodesNear(&PathGraph::GetNode(1)->position, 500.0f, 30);
    }
    PathGraph::Restart();
    PathGraph::Free();
    return 0;
}

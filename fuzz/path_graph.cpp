// The path graph loader on outside bytes: the block is checked and, when it
// loads, searched the ways the AI searches it: nearest nodes through every
// filter, an A* search from the first node to the last, corner partners,
// occupancy, blocking and a restart; after the load and after each of the
// run-time writes every link still names a node of the table; every
// position and facing it took is a finite number.

#include "ai/astar_requests.h"
#include "ai/path_graph.h"
#include "god/god_database.h"
#include "input_balance.h"
#include "platform/rw/rw_stream.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A loaded graph's node records (head and link list through its ending
// word) share no byte, and its links, of nodes and cell lists, name only
// nodes of its table, whatever the run-time writes did to the nodes since.
void CheckLinks(const char* when) {
    struct Extent {
        std::uintptr_t begin, end;
        int index;
    };
    std::vector<Extent> extents;
    for (int i = 1; i < PathGraph::NodeCount(); ++i) {
        const PathGraphNode* node = PathGraph::GetNode(i);
        int links = 0;
        ForEachPathNodeLink(node->Links(), [&](const PathNodeLink&) { return ++links, true; });
        const std::uint32_t* end = node->Links() + links / 2 + 1;
        extents.push_back({reinterpret_cast<std::uintptr_t>(node), reinterpret_cast<std::uintptr_t>(end), i});
    }
    std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.begin < b.begin; });
    for (std::size_t k = 1; k < extents.size(); ++k) {
        if (extents[k].begin >= extents[k - 1].end) continue;
        std::fprintf(stderr, "path graph: %s, node %d shares bytes with node %d\n", when, extents[k].index,
                     extents[k - 1].index);
        std::abort();
    }

    auto check = [when](const PathNodeLink& link) {
        if (PathGraph::GetNode(link.index)) return true;
        std::fprintf(stderr, "path graph: %s, a link names node %d of %d\n", when, link.index, PathGraph::NodeCount());
        std::abort();
    };
    for (int i = 1; i < PathGraph::NodeCount(); ++i) ForEachPathNodeLink(PathGraph::GetNode(i)->Links(), check);
    for (std::uint32_t k = 0; k < PathGraph::Header().cellListCount; ++k)
        ForEachPathNodeLink(PathGraph::CellList(static_cast<int>(k)), check);
}

// A loaded graph's positions and facings are all finite numbers.
void CheckNumbers() {
    for (int i = 1; i < PathGraph::NodeCount(); ++i) {
        const PathGraphNode* node = PathGraph::GetNode(i);
        const RwV3d& p = node->position;
        bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        if (const float* q = node->Orientation())
            for (int k = 0; k < 4; ++k) finite = finite && std::isfinite(q[k]);
        if (finite) continue;
        std::fprintf(stderr, "path graph: node %d holds a number that is not finite\n", i);
        std::abort();
    }
}

}  // namespace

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
    CheckLinks("after the load");
    CheckNumbers();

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
    CheckLinks("after the searches, occupancy and blocking");
    PathGraph::Restart();
    CheckLinks("after a restart");
    PathGraph::Free();
    return 0;
}

// The time-sliced A* over a grid-like path graph of 3600 nodes, beside a
// plain textbook A* (binary heap, the same squared-distance costs and
// heuristic) on the same graph. Our search runs with its link budget and
// step limit raised so that one step finishes it.

#include "ai/paths/astar_requests.h"
#include "ai/paths/path_graph.h"
#include "core/math_routines.h"
#include "bench_level_data.h"
#include "pathgraph/path_graph_writer.h"
#include "platform/rw/rw_stream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <queue>
#include <vector>

namespace {

constexpr int kSide = 60;  // 3600 nodes
constexpr float kSpacing = 100.0f;

int IndexOf(int x, int z) { return 1 + x + z * kSide; }

// A grid with four-way links and a few walls with gaps, so that paths bend.
bool LoadGrid() {
    static bool loaded = [] {
        PathGraph::Start();
        pathgraph::GraphDesc g;
        g.cellSize = 400;
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x) {
                pathgraph::NodeDesc n;
                n.x = x * kSpacing;
                n.z = z * kSpacing;
                g.nodes.push_back(n);
            }
        auto wall = [](int x, int z) { return (x % 15 == 7 && z % 20 != 3) || (z % 15 == 11 && x % 25 != 5); };
        auto link = [&](int a, int b) {
            g.nodes[a - 1].links.push_back({b, false});
            g.nodes[b - 1].links.push_back({a, false});
        };
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x) {
                if (wall(x, z)) continue;
                if (x + 1 < kSide && !wall(x + 1, z)) link(IndexOf(x, z), IndexOf(x + 1, z));
                if (z + 1 < kSide && !wall(x, z + 1)) link(IndexOf(x, z), IndexOf(x, z + 1));
            }
        const bool ok = LoadBenchPathGraph(g);
        AStarSearch::sm_linkBudget = 1 << 30;
        AStarSearch::sm_stepLimit = 1 << 30;
        return ok;
    }();
    return loaded;
}

struct Trip {
    int from, to;
};
const Trip kTrips[] = {{IndexOf(0, 0), IndexOf(58, 57)}, {IndexOf(2, 50), IndexOf(55, 4)}, {IndexOf(30, 1), IndexOf(31, 58)}};

void BM_AStarSearch(benchmark::State& state) {
    if (!LoadGrid()) {
        state.SkipWithError("the grid did not load");
        return;
    }
    const Trip trip = kTrips[state.range(0)];
    static std::int16_t path[4096];
    std::int64_t links = 0, found = 0;
    for (auto _ : state) {
        AStarRequest r;
        r.costFn = AStarSearch::GetCostFn(0);
        r.heuristicFn = AStarSearch::GetHeuristicFn(0);
        r.pathCapacity = 4096;
        r.path = path;
        r.startIndex = trip.from;
        r.startNode = PathGraph::GetNode(trip.from);
        r.endIndex = trip.to;
        r.endNode = PathGraph::GetNode(trip.to);
        found += AStarRequests::Start(&r, 1, eAStarKindPath, 1) == 1;
        links += AStarRequests::Slot(3).visitsThisFrame;
        benchmark::DoNotOptimize(r.pathLength);
    }
    if (found != state.iterations()) state.SkipWithError("no path");
    state.counters["links/s"] = benchmark::Counter(static_cast<double>(links), benchmark::Counter::kIsRate);
    state.counters["links"] = static_cast<double>(links) / static_cast<double>(state.iterations());
}

// The textbook search: a binary heap of (f, node), lazy deletion, the same
// g (sum of squared hops) and heuristic (squared distance to the goal).
void BM_TextbookAStar(benchmark::State& state) {
    if (!LoadGrid()) {
        state.SkipWithError("the grid did not load");
        return;
    }
    const Trip trip = kTrips[state.range(0)];
    const int count = PathGraph::NodeCount();
    std::vector<float> g(count);
    std::vector<int> parent(count);
    std::vector<char> closed(count);
    std::int64_t links = 0, found = 0;
    const PathGraphNode* goal = PathGraph::GetNode(trip.to);
    for (auto _ : state) {
        std::fill(g.begin(), g.end(), 3.4e38f);
        std::fill(closed.begin(), closed.end(), 0);
        using Entry = std::pair<float, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        g[trip.from] = 0.0f;
        parent[trip.from] = 0;
        open.push({DistanceSquared(&PathGraph::GetNode(trip.from)->position, &goal->position), trip.from});
        bool reached = false;
        while (!open.empty()) {
            const int current = open.top().second;
            open.pop();
            if (closed[current]) continue;
            closed[current] = 1;
            if (current == trip.to) {
                reached = true;
                break;
            }
            const PathGraphNode* node = PathGraph::GetNode(current);
            ForEachPathNodeLink(node->Links(), [&](const PathNodeLink& link) {
                ++links;
                if (link.flagged || closed[link.index]) return true;
                const PathGraphNode* next = PathGraph::GetNode(link.index);
                const float cost = g[current] + DistanceSquared(&node->position, &next->position);
                if (cost < g[link.index]) {
                    g[link.index] = cost;
                    parent[link.index] = current;
                    open.push({cost + DistanceSquared(&next->position, &goal->position), link.index});
                }
                return true;
            });
        }
        int length = 0;
        for (int n = trip.to; reached && n; n = parent[n]) ++length;
        found += reached;
        benchmark::DoNotOptimize(length);
    }
    if (found != state.iterations()) state.SkipWithError("no path");
    state.counters["links/s"] = benchmark::Counter(static_cast<double>(links), benchmark::Counter::kIsRate);
    state.counters["links"] = static_cast<double>(links) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_AStarSearch)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextbookAStar)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

// The time-sliced A* over a grid-like path graph of 3600 nodes, beside a
// plain textbook A* (binary heap, the same squared-distance costs and
// heuristic) on the same graph. Our search runs with its link budget and
// step limit raised so that one step finishes it. Each benchmark checks its
// path against the other's: both must join the trip's ends over links of
// the graph at the same cost (the sum of the hops' squared lengths); the
// counters "hops" and "cost" are its path's.

#include "ai/paths/astar_requests.h"
#include "ai/paths/path_graph.h"
#include "core/math_routines.h"
#include "bench_level_data.h"
#include "pathgraph/path_graph_writer.h"
#include "platform/rw/rw_stream.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <queue>
#include <string>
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

// A path of node indices, start first.
using Path = std::vector<int>;

// Our search of the trip; its path, start first, in `path` (empty: none).
// The links it followed are added to `links`.
void OurSearch(const Trip& trip, Path& path, std::int64_t& links) {
    static std::int16_t nodes[4096];
    AStarRequest r;
    r.costFn = AStarSearch::GetCostFn(0);
    r.heuristicFn = AStarSearch::GetHeuristicFn(0);
    r.pathCapacity = 4096;
    r.path = nodes;
    r.startIndex = trip.from;
    r.startNode = PathGraph::GetNode(trip.from);
    r.endIndex = trip.to;
    r.endNode = PathGraph::GetNode(trip.to);
    const bool found = AStarRequests::Start(&r, 1, eAStarKindPath, 1) == 1;
    links += AStarRequests::Slot(3).visitsThisFrame;
    path.clear();
    // The request holds the goal first.
    for (int i = found ? r.pathLength - 1 : -1; i >= 0; --i) path.push_back(nodes[i]);
}

// The textbook search's state, kept between runs so that a run allocates
// nothing but its heap's growth.
struct Textbook {
    std::vector<float> g;
    std::vector<int> parent;
    std::vector<char> closed;
};

// The textbook search: a binary heap of (f, node), lazy deletion, the same
// g (sum of squared hops) and heuristic (squared distance to the goal), and
// our search's rules: the search ends as the goal is first reached over a
// link (the early goal test), not when it leaves the heap, and of nodes of
// equal f the one reached last is taken first. (The squared heuristic is
// not admissible, so the order of ties changes the path found.)
void TextbookSearch(const Trip& trip, Textbook& t, Path& path, std::int64_t& links) {
    const int count = PathGraph::NodeCount();
    std::vector<float>& g = t.g;
    std::vector<int>& parent = t.parent;
    std::vector<char>& closed = t.closed;
    g.resize(static_cast<std::size_t>(count));
    parent.resize(static_cast<std::size_t>(count));
    closed.resize(static_cast<std::size_t>(count));
    const PathGraphNode* goal = PathGraph::GetNode(trip.to);
    {
        std::fill(g.begin(), g.end(), 3.4e38f);
        std::fill(closed.begin(), closed.end(), 0);
        // (f, the order reached, newest lowest), node.
        using Entry = std::pair<std::pair<float, int>, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        int order = 0;
        g[trip.from] = 0.0f;
        parent[trip.from] = 0;
        open.push({{DistanceSquared(&PathGraph::GetNode(trip.from)->position, &goal->position), order}, trip.from});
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
                    if (link.index == trip.to) {
                        reached = true;
                        return false;
                    }
                    open.push({{cost + DistanceSquared(&next->position, &goal->position), --order}, link.index});
                }
                return true;
            });
            if (reached) break;
        }
        path.clear();
        for (int n = trip.to; reached && n; n = parent[n]) path.push_back(n);
        std::reverse(path.begin(), path.end());
    }
}

// The path's cost: the sum of its hops' squared lengths; negative when it
// does not join the trip's ends over links of the graph.
double PathCost(const Trip& trip, const Path& path) {
    if (path.empty() || path.front() != trip.from || path.back() != trip.to) return -1.0;
    double cost = 0.0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const PathGraphNode* a = PathGraph::GetNode(path[i - 1]);
        bool linked = false;
        ForEachPathNodeLink(a->Links(), [&](const PathNodeLink& link) {
            linked = linked || (!link.flagged && link.index == path[i]);
            return !linked;
        });
        if (!linked) return -1.0;
        cost += DistanceSquared(&a->position, &PathGraph::GetNode(path[i])->position);
    }
    return cost;
}

// Reports the path of the benchmark's last run and checks it against the
// other search's path of the same trip.
void Check(benchmark::State& state, const Trip& trip, const Path& mine, const Path& other, std::int64_t links) {
    const double cost = PathCost(trip, mine), otherCost = PathCost(trip, other);
    state.counters["links/s"] = benchmark::Counter(static_cast<double>(links), benchmark::Counter::kIsRate);
    state.counters["links"] = static_cast<double>(links) / static_cast<double>(state.iterations());
    state.counters["hops"] = static_cast<double>(mine.size()) - 1.0;
    state.counters["cost"] = cost;
    if (cost < 0.0) {
        state.SkipWithError("no path over the graph's links");
    } else if (otherCost < 0.0 || std::fabs(cost - otherCost) > 1e-4 * otherCost) {
        state.SkipWithError(("a path of cost " + std::to_string(cost) + ", the other search's " + std::to_string(otherCost)).c_str());
    }
}

void BM_AStarSearch(benchmark::State& state) {
    if (!LoadGrid()) {
        state.SkipWithError("the grid did not load");
        return;
    }
    const Trip trip = kTrips[state.range(0)];
    Path path, other;
    std::int64_t links = 0, unused = 0;
    path.reserve(4096);
    for (auto _ : state) {
        OurSearch(trip, path, links);
        benchmark::DoNotOptimize(path.data());
    }
    Textbook t;
    TextbookSearch(trip, t, other, unused);
    Check(state, trip, path, other, links);
}

void BM_TextbookAStar(benchmark::State& state) {
    if (!LoadGrid()) {
        state.SkipWithError("the grid did not load");
        return;
    }
    const Trip trip = kTrips[state.range(0)];
    Textbook t;
    Path path, other;
    std::int64_t links = 0, unused = 0;
    path.reserve(4096);
    for (auto _ : state) {
        TextbookSearch(trip, t, path, links);
        benchmark::DoNotOptimize(path.data());
    }
    OurSearch(trip, other, unused);
    Check(state, trip, path, other, links);
}

BENCHMARK(BM_AStarSearch)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextbookAStar)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

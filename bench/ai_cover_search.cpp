// One cover search each for 32 AIs over a 60 x 60 path graph (3600 nodes)
// of which 600 are cover points facing every way: each AI asks the graph
// for the cover points round it, ranks them and tests the nearest until
// one passes the full cover test against its target and the enemies it
// knows. Beside it, the brute-force search: the full cover test on every
// one of the 600 cover points, keeping the nearest that passes.
//
// Our search runs without its confirming path search, so it goes on
// testing every result it holds (up to 25); in the game it stops at the
// first that passes.

#include "ai/controller/ai_data.h"
#include "ai/paths/astar_requests.h"
#include "ai/paths/path_graph.h"
#include "core/math_routines.h"
#include "framework/game_clock.h"
#include "framework/rw_object_plugins.h"
#include "bench_level_data.h"
#include "pathgraph/path_graph_writer.h"
#include "platform/rw/rp_collision.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_stream.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 60;
constexpr float kSpacing = 150.0f;
constexpr int kCoverEvery = 6;
constexpr int kSearchers = 32;
constexpr int kEnemies = 8;

class BenchSoldier : public GameEntity {
public:
    BenchSoldier(const RwV3d& at, int side) {
        SetKindWord(0x20u | static_cast<std::uint32_t>(side));
        RwFrame* frame = RwFrameCreate();
        RwFrameTranslate(frame, &at, rwCOMBINEREPLACE);
        m_rootFrameRef.Set(frame);
    }
    ~BenchSoldier() override { m_rootFrameRef.Release(); }
    int UsesAsset(GodID) override { return 0; }
    AIData* GetAIController() override { return &ai; }
    float GetPreferredAttackRange() override { return 3000.0f; }

    AIData ai;
};

bool LoadField(std::mt19937& random) {
    pathgraph::GraphDesc g;
    g.cellSize = 600;
    std::uniform_real_distribution<float> yaw(0.0f, 6.2831853f);
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x) {
            pathgraph::NodeDesc n;
            n.x = x * kSpacing;
            n.z = z * kSpacing;
            if ((x + z * kSide) % kCoverEvery == 0) {
                n.type = 5;
                n.flags = 0x2 | 0x1;  // cover, oriented
                const float a = yaw(random);
                n.oriented = true;
                n.q[0] = 0.0f;
                n.q[1] = std::sin(a * 0.5f);
                n.q[2] = 0.0f;
                n.q[3] = std::cos(a * 0.5f);
            }
            g.nodes.push_back(n);
        }
    auto index = [](int x, int z) { return 1 + x + z * kSide; };
    auto link = [&](int a, int b) {
        g.nodes[a - 1].links.push_back({b, false});
        g.nodes[b - 1].links.push_back({a, false});
    };
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x) {
            if (x + 1 < kSide) link(index(x, z), index(x + 1, z));
            if (z + 1 < kSide) link(index(x, z), index(x, z + 1));
        }
    const bool ok = LoadBenchPathGraph(g);
    return ok;
}

struct Fixture {
    Fixture() {
        RwEngineInit(nullptr, 0, 0);
        RpCollisionPluginAttach();
        FrameLinkPluginAttach();
        const RwEngineOpenParams params{0};
        RwEngineOpen(&params);
        RwEngineStart();
        EntityHandleTableClear();
        PathGraph::Start();
        std::mt19937 random(40);
        ok = LoadField(random);
        AIData::Start();
        AStarRequests::Init();
        FrameTime = 1.0f;
        for (int i = 1; i < PathGraph::NodeCount(); ++i)
            if (PathGraph::GetNode(i)->Has(NODE_COVER)) cover.push_back(PathGraph::GetNode(i));
        const float far = (kSide - 1) * kSpacing;
        std::uniform_real_distribution<float> across(0.0f, far);
        for (int i = 0; i < kEnemies; ++i) {
            auto e = std::make_unique<BenchSoldier>(RwV3d{across(random), 0.0f, across(random)}, 2);
            EntityHandleAllocate(e.get());
            e->ai.Attach(e.get());
            enemies.push_back(std::move(e));
        }
        for (int i = 0; i < kSearchers; ++i) {
            auto e = std::make_unique<BenchSoldier>(RwV3d{across(random), 0.0f, across(random)}, 1);
            EntityHandleAllocate(e.get());
            e->ai.Attach(e.get());
            e->ai.SetTarget(enemies[i % kEnemies].get());
            e->ai.SetCoverPointSearch(1);
            e->ai.m_coverPathSearch = 0;
            // What vision would have written: the enemies it knows.
            for (auto& enemy : enemies) {
                TargetRecord* r = e->ai.GetTargetRecord(enemy.get());
                r->sightBits = eSightVisible | eSightPotential;
                r->distance = std::sqrt(DistanceSquared(e->GetPosition(), enemy->GetPosition()));
            }
            searchers.push_back(std::move(e));
        }
    }

    // Ours: every AI searches anew.
    int SearchAll() {
        int tried = 0;
        for (auto& e : searchers) {
            e->ai.m_lastCoverSearchPos = RwV3d{0.0f, 0.0f, 0.0f};
            e->ai.RunCoverSearch(nullptr, 3, 0, 0);
            tried += e->ai.m_coverQuery.resultCount;
        }
        return tried;
    }

    // The brute force: the full test on every cover point, the nearest
    // passing one kept.
    int BruteForceAll() {
        int found = 0;
        for (auto& e : searchers) {
            const RwV3d* at = e->GetPosition();
            GameEntity* target = e->ai.GetTarget();
            PathGraphNode* best = nullptr;
            float bestDist = 1e37f;
            for (PathGraphNode* node : cover) {
                if (node->Has(NODE_OCCUPIED) || !e->ai.IsCoverPointGoodAgainst(node, target, 0, nullptr)) continue;
                const float d = DistanceSquared(at, &node->position);
                if (d < bestDist) {
                    bestDist = d;
                    best = node;
                }
            }
            found += best ? 1 : 0;
        }
        return found;
    }

    bool ok = false;
    std::vector<PathGraphNode*> cover;
    std::vector<std::unique_ptr<BenchSoldier>> enemies;
    std::vector<std::unique_ptr<BenchSoldier>> searchers;
};

Fixture& Get() {
    static Fixture fixture;
    return fixture;
}

void BM_CoverSearch(benchmark::State& state) {
    Fixture& f = Get();
    if (!f.ok || f.cover.size() != 600) {
        state.SkipWithError("the field has not its 600 cover points");
        return;
    }
    int results = 0;
    for (auto _ : state) results = f.SearchAll();
    state.counters["results"] = results;
}
BENCHMARK(BM_CoverSearch);

void BM_CoverBruteForce(benchmark::State& state) {
    Fixture& f = Get();
    if (!f.ok || f.cover.size() != 600) {
        state.SkipWithError("the field has not its 600 cover points");
        return;
    }
    int found = 0;
    for (auto _ : state) found = f.BruteForceAll();
    state.counters["found"] = found;
}
BENCHMARK(BM_CoverBruteForce);

}  // namespace

BENCHMARK_MAIN();

// One AI frame of 32 soldiers in four squads (two a side) walking A* paths
// over a grid-like path graph: each soldier's controller steps its path
// with the steering point, turning and the avoidance gate, and every squad
// refreshes its knowledge, runs its maneuvers' member drivers and chooses
// each member's target by score. Beside it, a brute-force frame that walks
// each soldier straight at its path's next node and scores every enemy for
// every member by distance.

#include "ai/ai_data.h"
#include "ai/ai_systems.h"
#include "ai/astar_requests.h"
#include "ai/maneuver.h"
#include "ai/path_graph.h"
#include "ai/squad.h"
#include "core/math_routines.h"
#include "framework/game_clock.h"
#include "framework/rw_object_plugins.h"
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
#include <vector>

namespace {

constexpr int kSide = 30;
constexpr float kSpacing = 200.0f;
constexpr int kSoldiers = 32;
constexpr int kSquads = 4;
constexpr float kWalk = 8.0f;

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
    GameEntity* GetNextAIEntity() override { return next; }
    void SetNextAIEntity(GameEntity* e) override { next = e; }
    float GetPreferredAttackRange() override { return 1500.0f; }
    void MoveTo(const RwV3d& p) { RwFrameTranslate(GetRootFrame(), &p, rwCOMBINEREPLACE); }

    AIData ai;
    GameEntity* next = nullptr;
    RwV3d start{0.0f, 0.0f, 0.0f};
    int brutePathEntry = 0;
};

int IndexOf(int x, int z) { return 1 + x + z * kSide; }

bool LoadGrid() {
    pathgraph::GraphDesc g;
    g.cellSize = 800;
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x) {
            pathgraph::NodeDesc n;
            n.x = x * kSpacing;
            n.z = z * kSpacing;
            g.nodes.push_back(n);
        }
    auto link = [&](int a, int b) {
        g.nodes[a - 1].links.push_back({b, false});
        g.nodes[b - 1].links.push_back({a, false});
    };
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x) {
            if (x + 1 < kSide) link(IndexOf(x, z), IndexOf(x + 1, z));
            if (z + 1 < kSide) link(IndexOf(x, z), IndexOf(x, z + 1));
        }
    std::vector<std::uint8_t> bytes = pathgraph::WriteBlock(g);
    RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    const bool ok = stream && PathGraph::Load(stream);
    if (stream) RwStreamClose(stream, nullptr);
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
        ok = LoadGrid();
        AIData::Start();
        AStarRequests::Init();
        AStarSearch::sm_linkBudget = 1 << 30;
        AStarSearch::sm_stepLimit = 1 << 30;
        Maneuver::Start();
        Squad::Start();
        FrameTime = 1.0f;
        Squad* squads[kSquads];
        for (Squad*& s : squads) s = Squad::Create();
        const float far = (kSide - 1) * kSpacing;
        for (int i = 0; i < kSoldiers; ++i) {
            const int squad = i % kSquads;
            const int side = squad < 2 ? 1 : 2;
            // Side 1 starts at the west edge and walks east, side 2 the
            // other way, each on its own row.
            const float z = static_cast<float>(i) * (far / kSoldiers);
            const RwV3d at{side == 1 ? 0.0f : far, 0.0f, z};
            auto e = std::make_unique<BenchSoldier>(at, side);
            EntityHandleAllocate(e.get());
            e->ai.Attach(e.get());
            e->start = at;
            e->ai.m_aiFlags = 0x30u | 0x40u | 0x1u;
            Squad::AddMember(squads[squad], e.get(), 1);
            e->ai.m_goalPoint = RwV3d{far - at.x, 0.0f, far - z};
            ok = ok && e->ai.FindAStarPathToPoint(0, 0, 0, 0, 1, 2, &e->ai.m_goalPath, 1000.0f, 0.0f, 0, 0, 1, 0) == 1;
            soldiers.push_back(std::move(e));
        }
        Restart();
        // The squads learn of each other before the frames are measured.
        for (int i = 0; i < 70; ++i) AIFrame();
    }

    void Restart() {
        for (auto& e : soldiers) {
            e->MoveTo(e->start);
            e->ai.SetAIMode(AIMODE_GO_TO_POINT);
            e->ai.SelectModeDistance();
            e->brutePathEntry = e->ai.m_goalPath.astar.pathLength - 1;
        }
    }

    // What vision would write: each soldier's records of the enemies.
    void Perceive() {
        for (auto& a : soldiers)
            for (auto& b : soldiers) {
                if (a->Side() == b->Side()) continue;
                TargetRecord* r = a->ai.GetTargetRecord(b.get());
                r->sightBits = eSightVisible | eSightPotential;
                r->distance = std::sqrt(DistanceSquared(a->GetPosition(), b->GetPosition()));
            }
    }

    void Walk(BenchSoldier* e, const RwV3d& to) {
        const RwV3d at = *e->GetPosition();
        RwV3d d{to.x - at.x, 0.0f, to.z - at.z};
        const float l = std::sqrt(d.x * d.x + d.z * d.z);
        if (l > kWalk) d = RwV3d{d.x * kWalk / l, 0.0f, d.z * kWalk / l};
        e->MoveTo(RwV3d{at.x + d.x, at.y, at.z + d.z});
    }

    void AIFrame() {
        Perceive();
        bool ended = false;
        for (auto& e : soldiers) {
            e->ai.SelectModeDistance();
            e->ai.Update(1.0f);
            Walk(e.get(), e->ai.m_movePoint);
            ended = ended || e->ai.m_activePath.cursor <= 0;
        }
        TickAISystems(1.0f);
        if (ended) Restart();
    }

    void BruteForceFrame() {
        Perceive();
        bool ended = false;
        for (auto& e : soldiers) {
            PathGraphNode* node = e->brutePathEntry >= 0 ? PathGraph::GetNode(e->ai.m_goalPath.path[e->brutePathEntry]) : nullptr;
            if (!node) {
                ended = true;
                continue;
            }
            Walk(e.get(), node->position);
            if (DistanceSquared(e->GetPosition(), &node->position) < 64.0f * 64.0f) --e->brutePathEntry;
        }
        chosen = 0;
        for (auto& a : soldiers) {
            GameEntity* best = nullptr;
            float bestScore = -1.0f;
            for (auto& b : soldiers) {
                if (a->Side() == b->Side()) continue;
                const float score = 100000.0f - std::sqrt(DistanceSquared(a->GetPosition(), b->GetPosition()));
                if (score >= bestScore) {
                    best = b.get();
                    bestScore = score;
                }
            }
            chosen += best ? 1 : 0;
        }
        if (ended) Restart();
    }

    bool ok = false;
    int chosen = 0;
    std::vector<std::unique_ptr<BenchSoldier>> soldiers;
};

Fixture& Get() {
    static Fixture fixture;
    return fixture;
}

void BM_AISquadFrame(benchmark::State& state) {
    Fixture& f = Get();
    if (!f.ok) {
        state.SkipWithError("the soldiers found no paths");
        return;
    }
    for (auto _ : state) f.AIFrame();
    int targeted = 0;
    for (auto& e : f.soldiers) targeted += e->ai.m_target ? 1 : 0;
    state.counters["targeted"] = targeted;
}
BENCHMARK(BM_AISquadFrame);

void BM_BruteForceFrame(benchmark::State& state) {
    Fixture& f = Get();
    if (!f.ok) {
        state.SkipWithError("the soldiers found no paths");
        return;
    }
    for (auto _ : state) f.BruteForceFrame();
    state.counters["targeted"] = f.chosen;
}
BENCHMARK(BM_BruteForceFrame);

}  // namespace

BENCHMARK_MAIN();

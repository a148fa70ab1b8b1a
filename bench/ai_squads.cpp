// One AI frame of 32 soldiers in four squads (two a side) walking A* paths
// over a grid-like path graph: each soldier's controller steps its path
// with the steering point, turning and the avoidance gate, and every squad
// refreshes its knowledge, runs its maneuvers' member drivers and chooses
// each member's target by score. Beside it, the same work written plainly
// on its own arrays: each soldier keeps a look-ahead point on its copy of
// the path, turns toward it at most 6 degrees a frame and away from a
// neighbour in front, walks to it; each squad pools what its members see
// every fourth frame, and every member scores every enemy its squad knows
// by distance, sight, its mates' claims on it and whether it is its target.

#include "ai/controller/ai_data.h"
#include "ai/services/ai_systems.h"
#include "ai/paths/astar_requests.h"
#include "ai/squads/maneuver.h"
#include "ai/paths/path_graph.h"
#include "ai/squads/squad.h"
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
        PlainSetUp();
        Restart();
        // The squads learn of each other before the frames are measured.
        for (int i = 0; i < 70; ++i) {
            AIFrame();
            PlainFrame();
        }
    }

    void Restart() {
        for (auto& e : soldiers) {
            e->MoveTo(e->start);
            e->ai.SetAIMode(AIMODE_GO_TO_POINT);
            e->ai.SelectModeDistance();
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

    // The plain frame's own copy of the soldiers: positions, headings and
    // the path points, taken once from the soldiers' found paths.
    struct Plain {
        float x = 0.0f, z = 0.0f, heading = 0.0f;
        int side = 0, squad = 0, target = -1, cursor = 0;
        float startX = 0.0f, startZ = 0.0f;
        std::vector<std::pair<float, float>> path;  // from the end back to the start
    };
    struct PlainSquad {
        int known[kSoldiers];
        float knownDistance[kSoldiers];
        int count = 0;
    };

    void PlainSetUp() {
        plain.clear();
        int i = 0;
        for (auto& e : soldiers) {
            Plain p;
            p.x = p.startX = e->start.x;
            p.z = p.startZ = e->start.z;
            p.side = e->Side();
            p.squad = i++ % kSquads;
            for (int k = 0; k < e->ai.m_goalPath.astar.pathLength; ++k) {
                const PathGraphNode* n = PathGraph::GetNode(e->ai.m_goalPath.path[k]);
                p.path.emplace_back(n->position.x, n->position.z);
            }
            p.cursor = static_cast<int>(p.path.size()) - 1;
            plain.push_back(std::move(p));
        }
    }

    void PlainRestart() {
        for (Plain& p : plain) {
            p.x = p.startX;
            p.z = p.startZ;
            p.cursor = static_cast<int>(p.path.size()) - 1;
            p.target = -1;
        }
    }

    void PlainFrame() {
        constexpr float kLookAhead = 125.0f, kTurn = 6.0f * 3.14159265f / 180.0f, kNear = 100.0f;
        const int n = static_cast<int>(plain.size());
        // What vision would give: the distance of every pair.
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b) distance[a][b] = std::hypot(plain[a].x - plain[b].x, plain[a].z - plain[b].z);
        bool ended = false;
        for (int i = 0; i < n; ++i) {
            Plain& p = plain[i];
            if (p.cursor < 0) {
                ended = true;
                continue;
            }
            // Pass the points within reach, then look ahead along the path.
            while (p.cursor > 0 && std::hypot(p.path[p.cursor].first - p.x, p.path[p.cursor].second - p.z) < 64.0f) --p.cursor;
            float lx = p.path[p.cursor].first, lz = p.path[p.cursor].second;
            if (p.cursor > 0) {
                const float ax = lx, az = lz, bx = p.path[p.cursor - 1].first, bz = p.path[p.cursor - 1].second;
                const float len = std::hypot(bx - ax, bz - az);
                const float along = std::fmin(kLookAhead, len);
                if (len > 0.0f) lx = ax + (bx - ax) * along / len, lz = az + (bz - az) * along / len;
            }
            if (p.cursor == 0 && std::hypot(lx - p.x, lz - p.z) < 64.0f) p.cursor = -1;
            // Turn toward it, at most 6 degrees, and away from anyone close in front.
            float want = std::atan2(lz - p.z, lx - p.x);
            for (int j = 0; j < n; ++j) {
                if (j == i || distance[i][j] > kNear) continue;
                const float dx = plain[j].x - p.x, dz = plain[j].z - p.z;
                if (dx * std::cos(p.heading) + dz * std::sin(p.heading) <= 0.0f) continue;
                const float cross = std::cos(p.heading) * dz - std::sin(p.heading) * dx;
                want = p.heading + (cross > 0.0f ? -kTurn : kTurn);
            }
            float delta = std::remainder(want - p.heading, 2.0f * 3.14159265f);
            delta = std::fmax(-kTurn, std::fmin(kTurn, delta));
            p.heading += delta;
            const float dx = lx - p.x, dz = lz - p.z, l = std::hypot(dx, dz);
            const float step = std::fmin(kWalk, l);
            if (l > 0.0f) p.x += dx * step / l, p.z += dz * step / l;
        }
        // Squad knowledge every fourth frame: the enemies its members see,
        // each at the nearest member's distance.
        if (frame++ % 4 == 0) {
            for (PlainSquad& q : plainSquads) q.count = 0;
            for (int a = 0; a < n; ++a) {
                PlainSquad& q = plainSquads[plain[a].squad];
                for (int b = 0; b < n; ++b) {
                    if (plain[b].side == plain[a].side) continue;
                    int k = 0;
                    while (k < q.count && q.known[k] != b) ++k;
                    if (k == q.count) {
                        q.known[q.count] = b;
                        q.knownDistance[q.count++] = distance[a][b];
                    } else {
                        q.knownDistance[k] = std::fmin(q.knownDistance[k], distance[a][b]);
                    }
                }
            }
        }
        // Every member scores every enemy its squad knows.
        chosen = 0;
        for (int a = 0; a < n; ++a) {
            const PlainSquad& q = plainSquads[plain[a].squad];
            int best = -1;
            long long bestScore = -1;
            for (int k = 0; k < q.count; ++k) {
                const int b = q.known[k];
                const float d = distance[a][b];
                int claims = 0;
                float farthest = 0.0f;
                for (int m = 0; m < n; ++m)
                    if (m != a && plain[m].squad == plain[a].squad && plain[m].target == b) {
                        ++claims;
                        farthest = std::fmax(farthest, distance[m][b]);
                    }
                long long score;
                if (claims >= 3 && d > farthest)
                    score = plain[a].target == b ? 1500 : 0;
                else
                    score = 100000 + (plain[a].target == b ? 1500 : 0) + 1000 + (d < 900.0f ? 25000 : 0) -
                            static_cast<long long>(d >= 900.0f ? d : 0.0f);
                if (score >= bestScore) best = b, bestScore = score;
            }
            plain[a].target = best;
            chosen += best >= 0 ? 1 : 0;
        }
        if (ended) PlainRestart();
    }

    bool ok = false;
    int chosen = 0;
    std::vector<std::unique_ptr<BenchSoldier>> soldiers;
    std::vector<Plain> plain;
    PlainSquad plainSquads[kSquads];
    float distance[kSoldiers][kSoldiers] = {};
    unsigned frame = 0;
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

void BM_PlainSquadFrame(benchmark::State& state) {
    Fixture& f = Get();
    if (!f.ok) {
        state.SkipWithError("the soldiers found no paths");
        return;
    }
    for (auto _ : state) f.PlainFrame();
    state.counters["targeted"] = f.chosen;
}
BENCHMARK(BM_PlainSquadFrame);

}  // namespace

BENCHMARK_MAIN();

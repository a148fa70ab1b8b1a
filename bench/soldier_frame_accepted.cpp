// The accepted half of the soldier frame: the same 32 soldiers over the
// demo level's sections, each now accepted by the frame scan with its
// standing skeleton posed, so that every one of the 200 bullets is tested
// against the 13 hit boxes built from that soldier's bones (each soldier
// builds its boxes on its first test of a frame). Beside it, a brute-force
// reference: every bullet against every box of every soldier, each box
// taken from its two bones, its cross-section turned the same way, and
// tested by the plain slab test in its own frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <random>
#include <vector>

#include "actors/soldiers/soldier_entity.h"
#include "ai/controller/ai_data.h"
#include "bench_soldiers.h"
#include "demo_section_worlds.h"
#include "framework/game_clock.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_frame.h"
#include "rwwriter/skeleton_writer.h"
#include "world/collision/hit_boxes.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_pools.h"
#include "world/entity/entity_update.h"

namespace {

constexpr int kSoldiers = 32;
constexpr int kBullets = 200;
// The character boxes' scale for soldiers.
constexpr float kBoxScale = 1.1f;

// The engine as the collision benchmarks start it, with the clumps'
// tracking links and the animation hierarchies the skeletons need.
void StartSkeletonEngine() {
    RwEngineInit(nullptr, 0, 0);
    RpCollisionPluginAttach();
    RpHAnimPluginAttach();
    FrameLinkPluginAttach();
    AtomicLinkPluginAttach();
    ClumpLinkPluginAttach();
    MaterialSurfacePluginAttach();
    const RwEngineOpenParams params{0};
    RwEngineOpen(&params);
    RwEngineStart();
}

// The bones' positions where a character stands at `at`.
std::vector<RwV3d> BonePositions(const std::vector<rwwriter::BoneDesc>& bones, const RwV3d& at) {
    std::vector<RwV3d> out;
    for (const rwwriter::BoneDesc& b : bones) {
        RwV3d p = b.position;
        for (int k = b.parent; k >= 0; k = bones[static_cast<std::size_t>(k)].parent) {
            p.x += bones[static_cast<std::size_t>(k)].position.x;
            p.y += bones[static_cast<std::size_t>(k)].position.y;
            p.z += bones[static_cast<std::size_t>(k)].position.z;
        }
        out.push_back(RwV3d{p.x + at.x, p.y + at.y, p.z + at.z});
    }
    return out;
}

struct Fixture {
    Fixture() {
        StartSkeletonEngine();
        sections = static_cast<int>(LoadDemoSectionWorlds().size());
        GameEntityPoolsInit();
        AIData::Start();
        const std::vector<rwwriter::BoneDesc> bones = rwwriter::CharacterSkeleton();
        std::vector<RwInt32> ids;
        for (const rwwriter::BoneDesc& b : bones) ids.push_back(b.id);
        std::mt19937 random(3);
        const float width = 400.0f * static_cast<float>(sections > 0 ? sections : 1);
        std::uniform_real_distribution<float> x(20.0f, width - 20.0f), z(20.0f, 380.0f);
        for (int i = 0; i < kSoldiers; ++i) {
            const RwV3d at{x(random), 5.0f, z(random)};
            SoldierEntity* s = MakeBenchSoldier(1 + i % 2, at);
            if (!s) break;
            // The posed skeleton, in world space as the frame scan leaves it.
            RpClump* clump = RpClumpCreate();
            RwFrame* bodyRoot = RwFrameCreate();
            RpClumpSetFrame(clump, bodyRoot);
            RpHAnimHierarchy* h = RpHAnimHierarchyCreate(static_cast<RwInt32>(bones.size()), nullptr, ids.data(), 0, 36);
            const std::vector<RwV3d> posed = BonePositions(bones, at);
            for (std::size_t b = 0; b < posed.size(); ++b) h->pMatrixArray[b].pos = posed[b];
            RpHAnimFrameSetHierarchy(bodyRoot, h);
            s->m_renderClump.Set(clump);
            hierarchies.push_back(h);
            clumps.push_back(clump);
            s->m_ai.Attach(s);
            GameEntity::AddToList(s, s->Side() == 2 ? eListSoldiersSide2 : eListSoldiers);
            soldiers.push_back(s);
            skeletons.push_back(posed);
        }
        // Bullets across the soldiers at head height and below, most
        // through a soldier's column, so that the boxes are met.
        std::uniform_real_distribution<float> y(0.0f, 200.0f), off(-60.0f, 60.0f);
        for (int i = 0; i < kBullets; ++i) {
            const RwV3d& c = *soldiers[static_cast<std::size_t>(i) % soldiers.size()]->GetPosition();
            const RwV3d a{c.x + off(random) - 150.0f, y(random), c.z + off(random)};
            const RwV3d b{c.x + off(random) + 150.0f, y(random), c.z + off(random)};
            bullets.push_back(RwLine{a, b});
        }
    }
    ~Fixture() {
        // The soldiers' references destroy the clumps, the hierarchies are ours.
        for (std::size_t i = 0; i < clumps.size(); ++i) {
            RpHAnimFrameSetHierarchy(RpClumpGetFrame(clumps[i]), nullptr);
            soldiers[i]->m_renderClump.Release(true);
        }
        for (RpHAnimHierarchy* h : hierarchies) RpHAnimHierarchyDestroy(h);
        BuildHitBoxes(nullptr, 1);
        soldiers.clear();
        EntitySystemShutdown();
        AIData::Shutdown();
        StopDemoSectionWorlds(sections);
    }
    // As the frame scan marks what it drew.
    void Accept() {
        for (SoldierEntity* s : soldiers) s->SetState(eEntityScanned);
    }
    int sections = 0;
    std::vector<SoldierEntity*> soldiers;
    std::vector<RpHAnimHierarchy*> hierarchies;
    std::vector<RpClump*> clumps;
    std::vector<std::vector<RwV3d>> skeletons;
    std::vector<RwLine> bullets;
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
};

double Share(double seconds, benchmark::State& state) {
    return seconds / static_cast<double>(state.iterations()) / (1.0 / 60.0) * 100.0;
}

int OurHits(Fixture& f) {
    int hits = 0;
    for (const RwLine& line : f.bullets)
        for (SoldierEntity* s : f.soldiers) {
            float t;
            if (s->TestHitBoxes(1, &line, &t, nullptr) >= 0) ++hits;
        }
    return hits;
}

void BM_SoldierFrameAccepted(benchmark::State& state) {
    Fixture f;
    FrameTime = 1.0f;
    double seconds = 0.0;
    int hits = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (SoldierEntity* s : f.soldiers) {
            s->PreUpdate(1.0f);
            s->Update(1.0f);
            s->PostUpdate(1.0f);
        }
        f.Accept();
        hits += OurHits(f);
        RwFrameSyncDirty();
        ++FrameCount;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(hits);
    if (static_cast<int>(f.soldiers.size()) != kSoldiers) state.SkipWithError("the entity pools held fewer soldiers");
    state.counters["frame_share_percent"] = Share(seconds, state);
    state.counters["hits_per_frame"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SoldierFrameAccepted)->Unit(benchmark::kMicrosecond);

// The frame's skeleton hit-box tests alone, the same work as the reference's.
void BM_SoldierHitsAccepted(benchmark::State& state) {
    Fixture f;
    f.Accept();
    double seconds = 0.0;
    int hits = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        hits += OurHits(f);
        ++FrameCount;  // each pass a frame of its own: the boxes are built anew
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(hits);
    state.counters["frame_share_percent"] = Share(seconds, state);
    state.counters["hits_per_frame"] = OurHits(f);
}
BENCHMARK(BM_SoldierHitsAccepted)->Unit(benchmark::kMicrosecond);

// Whether the segment meets the box of half sizes (a, length / 2, b) whose
// frame is (side, axis, depth) around its centre: the slab test in that
// frame, with no bounds or early outs.
bool SegmentMeetsBox(const RwLine& line, const RwV3d& centre, const RwV3d frame[3], const float half[3]) {
    const RwV3d o{line.start.x - centre.x, line.start.y - centre.y, line.start.z - centre.z};
    const RwV3d d{line.end.x - line.start.x, line.end.y - line.start.y, line.end.z - line.start.z};
    float t0 = 0.0f, t1 = 1.0f;
    for (int k = 0; k < 3; ++k) {
        const float ok = o.x * frame[k].x + o.y * frame[k].y + o.z * frame[k].z;
        const float dk = d.x * frame[k].x + d.y * frame[k].y + d.z * frame[k].z;
        if (std::fabs(dk) < 1e-12f) {
            if (ok < -half[k] || ok > half[k]) return false;
            continue;
        }
        float a = (-half[k] - ok) / dk, b = (half[k] - ok) / dk;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

// The reference: for every bullet, every soldier and every one of the 13
// rows, the box between its two bones (found by id in the skeleton) is made
// afresh and tested.
void BM_SoldierHitsAcceptedBruteForce(benchmark::State& state) {
    Fixture f;
    const std::vector<rwwriter::BoneDesc> bones = rwwriter::CharacterSkeleton();
    auto boneAt = [&](const std::vector<RwV3d>& posed, int id, RwV3d* out) {
        for (std::size_t i = 0; i < bones.size(); ++i)
            if (bones[i].id == id) {
                *out = posed[i];
                return true;
            }
        return false;
    };
    double seconds = 0.0;
    int hits = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const RwLine& line : f.bullets) {
            for (const std::vector<RwV3d>& posed : f.skeletons) {
                bool hit = false;
                for (const HitBoxRow& row : kCharacterHitBoxRows) {
                    RwV3d from, to;
                    if (!boneAt(posed, row.boneFrom, &from) || !boneAt(posed, row.boneTo, &to)) continue;
                    RwV3d axis{from.x - to.x, from.y - to.y, from.z - to.z};
                    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
                    if (length < 1e-6f) continue;
                    axis = RwV3d{axis.x / length, axis.y / length, axis.z / length};
                    // The cross-section turned as the game turns it: the side is
                    // square to the axis and to the world axis the limb is least
                    // along (x, then y, then z on a tie).
                    const float ax = std::fabs(axis.x), ay = std::fabs(axis.y), az = std::fabs(axis.z);
                    const RwV3d unit = ax <= ay && ax <= az ? RwV3d{1.0f, 0.0f, 0.0f}
                                       : ay <= az          ? RwV3d{0.0f, 1.0f, 0.0f}
                                                           : RwV3d{0.0f, 0.0f, 1.0f};
                    RwV3d side{axis.y * unit.z - axis.z * unit.y, axis.z * unit.x - axis.x * unit.z,
                               axis.x * unit.y - axis.y * unit.x};
                    const float sl = std::sqrt(side.x * side.x + side.y * side.y + side.z * side.z);
                    side = RwV3d{side.x / sl, side.y / sl, side.z / sl};
                    const RwV3d depth{axis.y * side.z - axis.z * side.y, axis.z * side.x - axis.x * side.z,
                                      axis.x * side.y - axis.y * side.x};
                    const RwV3d frame[3] = {side, axis, depth};
                    const float half[3] = {row.a * kBoxScale, length / 2.0f, row.b * kBoxScale};
                    const RwV3d centre{(from.x + to.x) / 2, (from.y + to.y) / 2, (from.z + to.z) / 2};
                    if (SegmentMeetsBox(line, centre, frame, half)) hit = true;
                }
                if (hit) ++hits;
            }
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(hits);
    state.counters["frame_share_percent"] = Share(seconds, state);
    state.counters["hits_per_frame"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SoldierHitsAcceptedBruteForce)->Unit(benchmark::kMicrosecond);

}  // namespace

// One frame of the projectile manager: 768 bullets (kind 0) in flight over
// the demo level's section collision worlds among 40 collidable entities,
// each bullet sweeping its segment through the collected world query and
// the entity atomics; beside it the same 768 segments tested by brute force
// against every world triangle and every triangle of every entity's model:
//   BM_ProjectilesUpdate / BM_BulletsBruteForce.

#include <benchmark/benchmark.h>

#include <new>
#include <random>
#include <vector>

#include "actors/projectiles/projectile.h"
#include "actors/projectiles/projectile_manager.h"
#include "actors/projectiles/projectiles.h"
#include "bench_engine.h"
#include "bench_level_data.h"
#include "demo_section_worlds.h"
#include "framework/game_clock.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "rwwriter/clump_writer.h"
#include "world/collision/collision_programs.h"
#include "world/collision/hit_record.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_pools.h"
#include "world/entity/game_entity.h"

namespace {

// Times one update step of a full batch of bullets and compares it with testing the same segments
// against a plain triangle list. A fixture built once loads the section worlds, places box targets
// in them and draws the launch positions and velocities, while copying every world and box
// triangle into the list. The first benchmark respawns the batch outside the timed part of each
// iteration, then times a single update. The second never spawns anything: it reads the stored
// launches and velocities directly, so both work on identical segments.
constexpr int kBullets = 768;
constexpr int kTargets = 40;
constexpr float kBulletSpeed = 60.0f;  // units per frame

// The hit count runs on across iterations, so the value returned for a hit is 1 the first time and
// grows from there.
class BenchTarget : public GameEntity {
public:
    int UsesAsset(GodID) override { return 0; }
    int OnHitByBullet(const HitRecord*) override { return ++hits; }
    int hits = 0;
};

// Registered during static initialisation, so the entry exists before the fixture allocates its
// targets with the same 976.
const EntityClassSizeRegistrar kBenchTargetSize("BenchTarget", 976, sizeof(BenchTarget));

struct Triangle {
    RwV3d v[3];
};

struct Fixture {
    std::vector<Triangle> triangles;  // the worlds' and the entities' models'
    std::vector<RwMatrix> launches;
    std::vector<RwV3d> velocities;
    ProjectileParams params;

    Fixture() {
        StartProjectileEngine();
        const std::vector<RpWorld*> worlds = LoadDemoSectionWorlds();
        // Sector vertices are copied without a transform, because world geometry is already in
        // world space; the target boxes further down need their position added.
        for (RpWorld* w : worlds) {
            for (RwInt32 s = 0; s < w->numWorldSectors; ++s) {
                const RpWorldSector* sector = w->sectors[s];
                for (RwInt32 t = 0; t < sector->numTriangles; ++t) {
                    Triangle out;
                    for (int k = 0; k < 3; ++k) out.v[k] = sector->vertices[sector->triangles[t].vertIndex[k]];
                    triangles.push_back(out);
                }
            }
        }
        const int sections = static_cast<int>(worlds.size());
        const float width = 400.0f * static_cast<float>(sections);
        const std::int32_t counts[kEntityPoolCount] = {kTargets, 0, 0, 0, 0, 0, 0, 0, 0};
        GameEntityPoolsInit(counts);
        // The fixed seed repeats the same layout on every run. Targets and bullets draw from this
        // one generator in turn, so changing the number of targets or the order of the draws also
        // changes every bullet.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(30.0f, width - 30.0f), z(30.0f, 370.0f), y(10.0f, 120.0f),
            turn(-1.0f, 1.0f);
        for (int i = 0; i < kTargets; ++i) {
            const RwV3d at{x(random), 20.0f, z(random)};
            auto* e = new (GameEntity::Allocate(976, 0, 0)) BenchTarget();
            e->SetKindWord(0x101);
            e->m_queryMask = 0xFFFFFFFF;
            e->SetState(eEntityCollision);
            e->m_hitTestMode = 2;
            RpClump* clump = ReadBenchBox(20.0f, at);
            RpClumpForAllAtomics(clump, FlagForBullets, nullptr);
            // The entity shares the clump's own frame as its root, so the entity and its collision
            // model have one position.
            e->m_rootFrameRef.Set(RpClumpGetFrame(clump));
            e->m_collisionClump.Set(clump);
            e->m_collisionClump.SetOwner(e);
            // Sections are 400 units wide along x: a target at x = 950 goes to section 2. The
            // minimum keeps the index within the last world. A box is added to one world only,
            // even if it reaches over a border.
            const int section = std::min(sections - 1, static_cast<int>(at.x / 400.0f));
            RpWorldAddClump(worlds[static_cast<std::size_t>(section)], clump);
            // Its box's twelve triangles, in world space, for the reference.
            const RpGeometry* g = RpAtomicGetGeometry(FirstAtomic(clump));
            for (RwInt32 t = 0; g && t < g->numTriangles; ++t) {
                Triangle out;
                for (int k = 0; k < 3; ++k) {
                    const RwV3d& v = g->vertices[g->triangles[t].vertIndex[k]];
                    out.v[k] = RwV3d{v.x + at.x, v.y + at.y, v.z + at.z};
                }
                triangles.push_back(out);
            }
        }
        for (int i = 0; i < kBullets; ++i) {
            RwMatrix m;
            RwMatrixSetIdentity(&m);
            m.pos = RwV3d{x(random), y(random), z(random)};
            RwV3d d{turn(random), turn(random) * 0.3f, turn(random)};
            const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // The direction is scaled to 60 units, one frame of flight: (0.3, 0, 0.4) has length
            // 0.5 and becomes (36, 0, 48). A zero vector cannot be normalised, so it flies along z
            // instead. The vertical part was cut to 0.3 beforehand, which keeps most flights
            // fairly flat.
            d = l > 0.0f ? RwV3d{d.x / l * kBulletSpeed, d.y / l * kBulletSpeed, d.z / l * kBulletSpeed}
                         : RwV3d{0.0f, 0.0f, kBulletSpeed};
            launches.push_back(m);
            velocities.push_back(d);
        }
        params.kind = 0;
        params.damage = 10.0f;
        ProjectilesInit();
    }

    // Returning null from the callback ends the RenderWare iteration after the first atomic. A
    // clump without atomics gives null.
    static RpAtomic* FirstAtomic(RpClump* clump) {
        RpAtomic* found = nullptr;
        RpClumpForAllAtomics(
            clump,
            [](RpAtomic* a, void* data) -> RpAtomic* {
                *static_cast<RpAtomic**>(data) = a;
                return nullptr;
            },
            &found);
        return found;
    }

    // The level start comes before each batch, because the benchmark takes every bullet missing
    // from kBullets as one that ended in this step. The pointers passed on stay valid, since the
    // vectors no longer grow once the fixture is built.
    void SpawnAll() {
        ProjectilesLevelStart();
        for (int i = 0; i < kBullets; ++i)
            ProjectileManager::Spawn(0x202, nullptr, &launches[static_cast<std::size_t>(i)],
                                     &velocities[static_cast<std::size_t>(i)], 0, &params, nullptr);
    }
};

Fixture& Get() {
    static Fixture fixture;
    return fixture;
}

// Spawning and counting run with the timer paused, leaving only ProjectilesUpdate in the
// measurement. The batch must be respawned each time, as bullets that ended would otherwise make
// later iterations cheaper.
void BM_ProjectilesUpdate(benchmark::State& state) {
    Fixture& f = Get();
    int ended = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.SpawnAll();
        state.ResumeTiming();
        ProjectilesUpdate(1.0f);
        state.PauseTiming();
        ended += kBullets - ProjectileManager::LiveCount(0);
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(ended);
    state.counters["bullets"] = kBullets;
    state.counters["targets"] = kTargets;
    // The sum over all iterations is divided by their number: 300 ended bullets over 3 iterations
    // report 100. Bullets count as ended whatever stopped them.
    state.counters["hits/frame"] = benchmark::Counter(static_cast<double>(ended), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ProjectilesUpdate)->Unit(benchmark::kMicrosecond);

// Each segment against every triangle of the worlds and of the entities'
// models, keeping the nearest crossing.
void BM_BulletsBruteForce(benchmark::State& state) {
    Fixture& f = Get();
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (int i = 0; i < kBullets; ++i) {
            const RwV3d& p = f.launches[static_cast<std::size_t>(i)].pos;
            const RwV3d& v = f.velocities[static_cast<std::size_t>(i)];
            const float start[4] = {p.x, p.y, p.z, 1.0f};
            const float dir[4] = {v.x, v.y, v.z, 1.0f};
            // The direction is the whole frame's movement, so along is a fraction of it: 0.25
            // means a crossing 15 units out. Starting at 2 lies beyond any valid crossing, so a
            // bullet that meets nothing fails the test against 1 below. Each bullet adds at most
            // one hit, however many triangles it crosses.
            float best = 2.0f;
            for (const Triangle& t : f.triangles) {
                float along = 0.0f;
                if (SegmentTriangleProgram(start, dir, &t.v[0], &t.v[1], &t.v[2], &along) && along < best) best = along;
            }
            if (best <= 1.0f) ++hits;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["bullets"] = kBullets;
    state.counters["triangles"] = static_cast<double>(f.triangles.size());
    // A plain value, not an average: hits is reset in each iteration and the segments never
    // change, so every iteration gives the same count.
    state.counters["hits/frame"] = hits;
}
BENCHMARK(BM_BulletsBruteForce)->Unit(benchmark::kMicrosecond);

}  // namespace

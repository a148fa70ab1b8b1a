// The move collision and the ray query on the demo level's section collision
// worlds (three sections: tiled floors with a crate, a step, a ramp and a
// wall each; --size=N tiles the floors N by N, 12 by default, 36 for about
// 8 times the triangles), beside a plain test of every triangle of the same
// worlds:
//   BM_MoveEllipsoid / BM_MoveBruteForce: 64 movers placed just into the
//     floor or against the crates, each pushed out once;
//   BM_SweepCharacter: the same movers swept as characters (closest-point
//     batches and the ground snap);
//   BM_RayQuery / BM_RayBruteForce: 1024 segments (ground probes and shots
//     across the sections), the nearest hit of each.

#include <benchmark/benchmark.h>

#include <cmath>
#include <new>
#include <random>
#include <vector>

#include "bench_size.h"
#include "demo_section_worlds.h"
#include "disctool/demo_level.h"
#include "framework/level_sections.h"
#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_collision.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_stream.h"
#include "world/collision/collision_programs.h"
#include "world/entity/entity_class_sizes.h"
#include "world/collision/entity_move_collision.h"
#include "world/entity/entity_pools.h"
#include "world/entity/game_entity.h"
#include "world/collision/triangle_tests.h"
#include "world/collision/world_line_query.h"

namespace {

class BenchMover : public GameEntity {
public:
    int UsesAsset(GodID) override { return 0; }
};

// The Fixture passes the same 976 to GameEntity::Allocate, so the two numbers have to change
// together.
const EntityClassSizeRegistrar kBenchMoverSize("BenchMover", 976, sizeof(BenchMover));

constexpr int kMovers = 64;
constexpr int kRays = 1024;

// The scene shared by the benchmarks. The movers are the only part that changes while they run, so
// each benchmark calls Reset on a mover before pushing it.
struct Fixture {
    std::vector<SectionTriangle> triangles;  // every triangle of the worlds
    std::vector<GameEntity*> movers;
    // Runs parallel to movers: starts[i] is where Reset puts movers[i] back.
    std::vector<RwV3d> starts;
    std::vector<RwLine> rays;
    int sections = 0;
    int tiles = 12;

    // The order matters: the engine is started before the worlds are loaded, the section count has
    // to be known before positions are drawn, and the pools are set up before movers are allocated
    // from them.
    explicit Fixture(int tilesPerSide) : tiles(tilesPerSide) {
        StartCollisionEngine();
        DemoLevelOptions options;
        options.collisionTilesPerSide = tiles;
        const std::vector<RpWorld*> worlds = LoadDemoSectionWorlds(options);
        sections = static_cast<int>(worlds.size());
        triangles = SectionTriangles(worlds);
        const std::int32_t counts[kEntityPoolCount] = {kMovers, 0, 0, 0, 0, 0, 0, 0, 0};
        GameEntityPoolsInit(counts);
        // The fixed seed gives every run the same movers and rays, so timings can be compared.
        // Adding or reordering a draw changes all the values after it.
        std::mt19937 random(5);
        // Sections are taken as 400 units wide and laid side by side along x: three give a width
        // of 1200 and x values from 20 to 1180.
        const float width = 400.0f * static_cast<float>(sections);
        std::uniform_real_distribution<float> x(20.0f, width - 20.0f), z(20.0f, 380.0f), sink(-8.0f, 0.0f);
        for (int i = 0; i < kMovers; ++i) {
            auto* e = new (GameEntity::Allocate(976, 0, 0)) BenchMover();
            // A mover's volume: radius 30, half height 90, its centre 90 up;
            // half of them by a crate.
            e->m_radius = 30.0f;
            e->m_halfHeight = 90.0f;
            e->m_centreOffset = RwV3d{0.0f, 90.0f, 0.0f};
            e->m_queryMask = 0xFFFFFFFF;
            // Odd movers stand at a fixed x and z in their section and only their depth is random.
            // With three sections, mover 1 gets x = 530, mover 3 gets 130 and mover 5 gets 930.
            const RwV3d at = i % 2 ? RwV3d{130.0f + 400.0f * static_cast<float>(i % sections), sink(random), 75.0f}
                                   : RwV3d{x(random), sink(random), z(random)};
            RwFrame* frame = RwFrameCreate();
            RwFrameTranslate(frame, &at, rwCOMBINEREPLACE);
            e->m_rootFrameRef.Set(frame);
            movers.push_back(e);
            starts.push_back(at);
        }
        std::uniform_real_distribution<float> dir(-1.0f, 1.0f);
        for (int i = 0; i < kRays; ++i) {
            // Odd rays are vertical probes from y = 250 down to -3900. Even ones are shots
            // dropping from y = 30 to 10 while moving up to 400 units along x and z, so some may
            // end outside the sections.
            if (i % 2) {
                const RwV3d p{x(random), 100.0f, z(random)};
                rays.push_back(RwLine{{p.x, p.y + 150.0f, p.z}, {p.x, p.y - 4000.0f, p.z}});
            } else {
                const RwV3d p{x(random), 30.0f, z(random)};
                rays.push_back(RwLine{p, {p.x + 400.0f * dir(random), 10.0f, p.z + 400.0f * dir(random)}});
            }
        }
    }

    // Undoes the push of the previous pass; without it, later iterations would start with movers
    // already clear of the geometry. Its cost falls inside the timed loops of all three mover
    // benchmarks.
    void Reset(int i) {
        RwFrame* frame = movers[static_cast<std::size_t>(i)]->GetRootFrame();
        RwFrameTranslate(frame, &starts[static_cast<std::size_t>(i)], rwCOMBINEREPLACE);
        RwFrameUpdateObjects(frame);
    }
};

// Built on the first call, not at program start, so bench::Size is read when a benchmark runs.
// Callers fetch it ahead of their timed loop, which keeps the loading out of the figures.
Fixture& Get() {
    static Fixture fixture(static_cast<int>(bench::Size(12)));
    return fixture;
}

void Count(benchmark::State& state, const Fixture& f) {
    state.counters["size"] = f.tiles;
    state.counters["triangles"] = static_cast<double>(f.triangles.size());
}

void BM_MoveEllipsoid(benchmark::State& state) {
    Fixture& f = Get();
    int contacts = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMovers; ++i) {
            f.Reset(i);
            GameEntity* e = f.movers[static_cast<std::size_t>(i)];
            const RwV3d radii{e->m_radius, e->m_halfHeight, e->m_radius};
            // Results are cleared for each mover, so nothing carries over from the one before.
            int step = 0, found = 0, contact = 0, ground = 0, wall = 0;
            float height = 0.0f;
            MoveEllipsoid(e, e->GetRootFrame(), &e->m_centreOffset, &step, &radii, &height, &found, &contact, 20.0f,
                          &ground, &wall, nullptr);
            contacts += contact;
        }
    }
    benchmark::DoNotOptimize(contacts);
    state.counters["movers"] = kMovers;
    Count(state, f);
}
BENCHMARK(BM_MoveEllipsoid)->Unit(benchmark::kMicrosecond);

// The same push-out against every triangle, with no sectors or trees, and
// the same vertical probe by testing every triangle.
void BM_MoveBruteForce(benchmark::State& state) {
    Fixture& f = Get();
    int contacts = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMovers; ++i) {
            f.Reset(i);
            GameEntity* e = f.movers[static_cast<std::size_t>(i)];
            RwFrame* frame = e->GetRootFrame();
            // Inverse squared radii, written out from the 30 and 90 the Fixture gives its movers;
            // a change there has to be repeated here and in the 90 added to the centre.
            const RwV3d inv{1.0f / (30.0f * 30.0f), 1.0f / (90.0f * 90.0f), 1.0f / (30.0f * 30.0f)};
            RwV3d centre = RwFrameGetLTM(frame)->pos;
            centre.y += 90.0f;
            // Each push moves the centre before the next triangle is tested, so the final position
            // depends on the order of the triangles.
            for (const SectionTriangle& t : f.triangles) {
                const RwV3d* const v[3] = {&t.v[0], &t.v[1], &t.v[2]};
                RwV3d closest = centre;
                ClosestPointOnTriangle(v, &t.normal, &closest);
                const RwV3d d{centre.x - closest.x, centre.y - closest.y, centre.z - closest.z};
                // Squared distance measured in radii: below 1, the closest point lies inside the
                // ellipsoid.
                const float h = d.x * d.x * inv.x + d.y * d.y * inv.y + d.z * d.z * inv.z;
                // Zero is refused because the next step divides by h, and the negated form also
                // drops a NaN.
                if (!(h < 1.0f) || !(h > 0.0f)) continue;
                ++contacts;
                // Stretches d until the closest point lies on the surface. With the centre 85
                // above a flat floor, h = 7225 / 8100, s = 90 / 85 - 1 = 0.0588 and the push is 85
                // * 0.0588 = 5, leaving the centre at 90.
                const float s = std::sqrt(1.0f / h) - 1.0f;
                RwV3d offset{d.x * s, d.y * s, d.z * s};
                // A contact well below the centre on a face that points upwards enough counts as
                // ground: only the lift is kept, so a slope does not slide the mover sideways.
                if (d.y > 20.0f && t.normal.y > 0.342f) offset.x = offset.z = 0.0f;
                RwFrameTranslate(frame, &offset, rwCOMBINEPOSTCONCAT);
                RwFrameUpdateObjects(frame);
                centre = RwFrameGetLTM(frame)->pos;
                centre.y += 90.0f;
            }
            const float start[4] = {centre.x, centre.y + 500000.0f, centre.z, 1.0f};
            // The whole segment, not a unit direction, so `along` is a fraction of it. With the
            // centre at y = 90, a floor at 0 is met at 500090 / 1000000 = 0.50009.
            const float dir[4] = {0.0f, -1000000.0f, 0.0f, 1.0f};
            float best = -1e37f;
            const float reference = RwFrameGetLTM(frame)->pos.y;
            for (const SectionTriangle& t : f.triangles) {
                float along = 0.0f;
                if (!SegmentTriangleProgram(start, dir, &t.v[0], &t.v[1], &t.v[2], &along)) continue;
                const float y = start[1] + dir[1] * along;
                // Keeps the highest surface at or below the mover's origin; surfaces overhead are
                // passed over. With none found, best stays at -1e37. The height is only computed,
                // and the mover is not moved to it.
                if (y <= reference && y > best) best = y;
            }
            benchmark::DoNotOptimize(best);
        }
    }
    benchmark::DoNotOptimize(contacts);
    state.counters["movers"] = kMovers;
    Count(state, f);
}
BENCHMARK(BM_MoveBruteForce)->Unit(benchmark::kMicrosecond);

// Set up like BM_MoveEllipsoid, with the same resets, radii and 20.0f, so the two timings differ
// by the routine called.
void BM_SweepCharacter(benchmark::State& state) {
    Fixture& f = Get();
    int contacts = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMovers; ++i) {
            f.Reset(i);
            GameEntity* e = f.movers[static_cast<std::size_t>(i)];
            const RwV3d radii{e->m_radius, e->m_halfHeight, e->m_radius};
            int step = 0, found = 0, contact = 0, ground = 0, wall = 0;
            float height = 0.0f;
            SweepEntityAgainstWorld(e, e->GetRootFrame(), &e->m_centreOffset, &step, &radii, &height, &found,
                                    &contact, 20.0f, &ground, &wall, nullptr, 1);
            contacts += contact;
        }
    }
    benchmark::DoNotOptimize(contacts);
    state.counters["movers"] = kMovers;
    Count(state, f);
}
BENCHMARK(BM_SweepCharacter)->Unit(benchmark::kMicrosecond);

void BM_RayQuery(benchmark::State& state) {
    Fixture& f = Get();
    int hits = 0;
    for (auto _ : state) {
        for (const RwLine& ray : f.rays) {
            RwV3d point{}, normal{};
            hits += WorldLineQuery(&ray.start, &ray.end, &point, &normal, 0, 0, 1);
        }
    }
    state.counters["rays"] = kRays;
    Count(state, f);
    // Hits add up over all iterations, hence the division: 7680 hits in 10 passes over 1024 rays
    // give 0.75.
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations()) / kRays;
}
BENCHMARK(BM_RayQuery)->Unit(benchmark::kMicrosecond);

void BM_RayBruteForce(benchmark::State& state) {
    Fixture& f = Get();
    // 2.0 stands for a miss, as hits on the segment have fractions from 0 to 1.
    std::vector<float> nearest(f.rays.size(), 2.0f);
    for (auto _ : state) {
        for (std::size_t r = 0; r < f.rays.size(); ++r) {
            const RwLine& ray = f.rays[r];
            const float start[4] = {ray.start.x, ray.start.y, ray.start.z, 1.0f};
            const float dir[4] = {ray.end.x - ray.start.x, ray.end.y - ray.start.y, ray.end.z - ray.start.z, 1.0f};
            float best = 2.0f;
            for (const SectionTriangle& t : f.triangles) {
                float along = 0.0f;
                // Comparing with the best so far leaves the nearest hit, whatever the order of the
                // triangles.
                if (SegmentTriangleProgram(start, dir, &t.v[0], &t.v[1], &t.v[2], &along) && along < best)
                    best = along;
            }
            nearest[r] = best;
        }
        benchmark::ClobberMemory();
    }
    // Counted after the timing, from the last pass alone, so unlike in BM_RayQuery the share is
    // not divided by the iterations. The rays never change, so each pass finds the same hits.
    int hits = 0;
    for (float t : nearest) hits += t <= 1.0f ? 1 : 0;
    state.counters["rays"] = kRays;
    Count(state, f);
    state.counters["hit_share"] = static_cast<double>(hits) / kRays;
}
BENCHMARK(BM_RayBruteForce)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_SIZED_MAIN()

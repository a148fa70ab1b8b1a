// A frame of 32 vehicles on the demo level's section collision worlds,
// beside the same frame's world queries made against every triangle:
//   BM_VehicleFrame: each body's step (ground probe, drive, couple,
//     wheel contacts, friction), its display body's step, its wheel speed
//     and the sweep of its eight hull points from the step's start;
//   BM_VehicleQueriesBruteForce: the ten rays of each step (six ground
//     probes, four wheel rays) and the eight hull spheres, each tested
//     against every triangle of the worlds.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "actors/vehicles/vehicle_entity.h"
#include "actors/vehicles/vehicle_physics_body.h"
#include "demo_section_worlds.h"
#include "platform/rw/rw_matrix.h"

namespace {

constexpr int kVehicles = 32;

struct Fixture {
    std::vector<SectionTriangle> triangles;
    std::vector<VehiclePhysicsBody> bodies;
    std::vector<VehiclePhysicsBody> displays;
    int sections = 0;

    Fixture() {
        StartCollisionEngine();
        const std::vector<RpWorld*> worlds = LoadDemoSectionWorlds();
        sections = static_cast<int>(worlds.size());
        triangles = SectionTriangles(worlds);
        std::mt19937 random(7);
        const float width = 400.0f * static_cast<float>(sections);
        std::uniform_real_distribution<float> x(80.0f, width - 80.0f), z(120.0f, 280.0f), input(-1.0f, 1.0f);
        // The demo truck's wheel layout.
        const RwV3d wheels[4] = {{60, -4, 100}, {-60, -4, 100}, {60, -4, -100}, {-60, -4, -100}};
        for (int i = 0; i < kVehicles; ++i) {
            RwMatrix m;
            RwMatrixSetIdentity(&m);
            m.pos = RwV3d{x(random), 8.0f, z(random)};
            VehiclePhysicsBody b;
            VehiclePhysicsBody::Init(&b, nullptr, &m);
            VehiclePhysicsBody::LayOutPoints(&b, wheels);
            b.throttle = input(random);
            b.steering = input(random) * 0.5f;
            bodies.push_back(b);
            displays.push_back(b);
        }
    }
    ~Fixture() { StopDemoSectionWorlds(sections); }
};

Fixture& Get() {
    static Fixture f;
    return f;
}

void BM_VehicleFrame(benchmark::State& state) {
    Fixture& f = Get();
    std::vector<VehiclePhysicsBody> bodies = f.bodies, displays = f.displays;
    float spin = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < kVehicles; ++i) {
            // Each frame starts from the same placement: the work stays one frame's.
            VehiclePhysicsBody& b = bodies[i];
            b = f.bodies[i];
            VehiclePhysicsBody::Step(&b, nullptr, nullptr, 1.0f);
            VehiclePhysicsBody::StepDisplay(&displays[i], nullptr, &b, 1.0f);
            spin += std::sqrt(b.measuredVelocity.x * b.measuredVelocity.x + b.measuredVelocity.z * b.measuredVelocity.z) *
                    0.0174533f * 2.8f;
            for (int p = VehiclePhysicsBody::kFirstHullPoint; p < VehiclePhysicsBody::kTopPoint; ++p) {
                const VehicleContactPoint& point = b.points[p];
                const RwV3d local{point.x, point.y, point.z};
                RwV3d start;
                const RwMatrix& s = b.stepStartMatrix;
                start = RwV3d{s.right.x * local.x + s.up.x * local.y + s.at.x * local.z + s.pos.x,
                              s.right.y * local.x + s.up.y * local.y + s.at.y * local.z + s.pos.y,
                              s.right.z * local.x + s.up.z * local.y + s.at.z * local.z + s.pos.z};
                VehiclePhysicsBody::SweepHullPoint(&b, nullptr, &point, &start, point.radius);
            }
        }
        benchmark::DoNotOptimize(spin);
        benchmark::DoNotOptimize(bodies.data());
    }
    state.SetItemsProcessed(state.iterations() * kVehicles);
}
BENCHMARK(BM_VehicleFrame)->Unit(benchmark::kMicrosecond);

// The nearest hit of a segment over every triangle.
bool NearestHit(const std::vector<SectionTriangle>& triangles, const RwLine& line, float* best) {
    bool hit = false;
    for (const SectionTriangle& t : triangles) {
        RwReal param = 0.0f;
        if (RpCollisionLineTriangleTest(&line, &t.v[0], &t.v[1], &t.v[2], &param) && param < *best) {
            *best = param;
            hit = true;
        }
    }
    return hit;
}

void BM_VehicleQueriesBruteForce(benchmark::State& state) {
    Fixture& f = Get();
    float sink = 0.0f;
    for (auto _ : state) {
        for (const VehiclePhysicsBody& b : f.bodies) {
            const RwV3d& p = b.matrix.pos;
            // Six ground probes at the body's ends.
            for (const float z : {b.bounds[2], b.bounds[5]}) {
                for (const float dx : {0.0f, 20.0f, -20.0f}) {
                    const RwLine line{{p.x + dx, p.y + 1000.0f, p.z + z}, {p.x + dx, -10000.0f, p.z + z}};
                    float best = 1e37f;
                    if (NearestHit(f.triangles, line, &best)) sink += best;
                }
            }
            // Four wheel rays.
            for (int w = 0; w < VehiclePhysicsBody::kWheelCount; ++w) {
                const RwV3d at{p.x + b.points[w].x, p.y + b.points[w].y, p.z + b.points[w].z};
                const RwLine line{{at.x, at.y + 100.0f, at.z}, {at.x, at.y - 300.0f, at.z}};
                float best = 1e37f;
                if (NearestHit(f.triangles, line, &best)) sink += best;
            }
            // Eight hull spheres against every triangle.
            for (int h = VehiclePhysicsBody::kFirstHullPoint; h < VehiclePhysicsBody::kTopPoint; ++h) {
                const RwV3d c{p.x + b.points[h].x, p.y + b.points[h].y, p.z + b.points[h].z};
                const float r2 = b.points[h].radius * b.points[h].radius;
                for (const SectionTriangle& t : f.triangles) {
                    const RwV3d q = RpCollisionClosestPointOnTriangle(&c, &t.v[0], &t.v[1], &t.v[2]);
                    const float dx = c.x - q.x, dy = c.y - q.y, dz = c.z - q.z;
                    if (dx * dx + dy * dy + dz * dz < r2 && std::fabs(t.normal.y) < 0.5f) sink += dx;
                }
            }
        }
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * kVehicles);
}
BENCHMARK(BM_VehicleQueriesBruteForce)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// One frame of 32 soldiers standing over the demo level's sections: their
// update and post-update (timers, the entity steps with movement and world
// collision, the AI controller, holding their weapons) and 200 bullets'
// hit-box tests against each of them. None was accepted by the frame scan
// (nothing is drawn here), so every soldier answers from the box around
// its root. Beside it, a brute-force reference: every bullet against every
// soldier's box by the plain slab test.

#include <benchmark/benchmark.h>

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
#include "framework/level_sections.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_frame.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_pools.h"
#include "world/entity/entity_update.h"

namespace {

constexpr int kSoldiers = 32;
constexpr int kBullets = 200;

struct Fixture {
    Fixture() {
        StartCollisionEngine();
        sections = static_cast<int>(LoadDemoSectionWorlds().size());
        GameEntityPoolsInit();
        AIData::Start();
        std::mt19937 random(3);
        const float width = 400.0f * static_cast<float>(sections > 0 ? sections : 1);
        std::uniform_real_distribution<float> x(20.0f, width - 20.0f), z(20.0f, 380.0f);
        for (int i = 0; i < kSoldiers; ++i) {
            const RwV3d at{x(random), 5.0f, z(random)};
            SoldierEntity* s = MakeBenchSoldier(1 + i % 2, at);
            if (!s) break;
            s->m_ai.Attach(s);
            GameEntity::AddToList(s, s->Side() == 2 ? eListSoldiersSide2 : eListSoldiers);
            soldiers.push_back(s);
        }
        // Bullets across the sections at chest height and below.
        std::uniform_real_distribution<float> y(0.0f, 200.0f);
        for (int i = 0; i < kBullets; ++i) {
            const RwV3d a{x(random), y(random), z(random)};
            const RwV3d b{x(random), y(random), z(random)};
            bullets.push_back(RwLine{a, b});
        }
    }
    ~Fixture() {
        soldiers.clear();
        EntitySystemShutdown();
        AIData::Shutdown();
        StopDemoSectionWorlds(sections);
    }
    int sections = 0;
    std::vector<SoldierEntity*> soldiers;
    std::vector<RwLine> bullets;
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
};

double Share(double seconds, benchmark::State& state) {
    return seconds / static_cast<double>(state.iterations()) / (1.0 / 60.0) * 100.0;
}

void BM_SoldierFrame(benchmark::State& state) {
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
        for (const RwLine& line : f.bullets)
            for (SoldierEntity* s : f.soldiers) {
                float t;
                if (s->TestHitBoxes(1, &line, &t, nullptr) >= 0) ++hits;
            }
        RwFrameSyncDirty();
        ++FrameCount;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(hits);
    if (static_cast<int>(f.soldiers.size()) != kSoldiers) state.SkipWithError("the entity pools held fewer soldiers");
    state.counters["frame_share_percent"] = Share(seconds, state);
}
BENCHMARK(BM_SoldierFrame)->Unit(benchmark::kMicrosecond);

// The frame's hit-box tests alone, the same work as the reference's.
void BM_SoldierHits(benchmark::State& state) {
    Fixture f;
    double seconds = 0.0;
    int hits = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const RwLine& line : f.bullets)
            for (SoldierEntity* s : f.soldiers) {
                float t;
                if (s->TestHitBoxes(1, &line, &t, nullptr) >= 0) ++hits;
            }
        ++FrameCount;  // each pass a frame of its own: the root boxes are taken anew
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(hits);
    state.counters["frame_share_percent"] = Share(seconds, state);
}
BENCHMARK(BM_SoldierHits)->Unit(benchmark::kMicrosecond);

// The reference: the same frame's bullets, each against every box of every
// soldier (the standing box around each root) by the plain slab test, with
// no shortcut.
void BM_SoldierHitsBruteForce(benchmark::State& state) {
    Fixture f;
    std::vector<RwV3d> roots;
    for (SoldierEntity* s : f.soldiers) roots.push_back(*s->GetPosition());
    double seconds = 0.0;
    int hits = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const RwLine& line : f.bullets) {
            const float d[3] = {line.end.x - line.start.x, line.end.y - line.start.y, line.end.z - line.start.z};
            const float o[3] = {line.start.x, line.start.y, line.start.z};
            for (const RwV3d& r : roots) {
                const float lo[3] = {r.x - 25.0f, r.y, r.z - 25.0f};
                const float hi[3] = {r.x + 25.0f, r.y + 180.0f, r.z + 25.0f};
                float t0 = 0.0f, t1 = 1.0f;
                bool miss = false;
                for (int k = 0; k < 3 && !miss; ++k) {
                    if (std::fabs(d[k]) < 1e-12f) {
                        miss = o[k] < lo[k] || o[k] > hi[k];
                        continue;
                    }
                    float a = (lo[k] - o[k]) / d[k], b = (hi[k] - o[k]) / d[k];
                    if (a > b) std::swap(a, b);
                    t0 = std::max(t0, a);
                    t1 = std::min(t1, b);
                    miss = t0 > t1;
                }
                if (!miss) ++hits;
            }
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(hits);
    state.counters["frame_share_percent"] = Share(seconds, state);
}
BENCHMARK(BM_SoldierHitsBruteForce)->Unit(benchmark::kMicrosecond);

}  // namespace

// One frame of the entity system with 700 entities (--size=N for N) in the demo
// level's three sections (the collision worlds the level streams in, built
// with the demo level's writer): the scan of the lists and the update walk,
// with every entity's update steps and movement (gravity, damping, turning,
// limited-mode friction), the world-collision step with its move collision
// against the floors, crates, steps, ramps and walls, and the
// deferred-destroy pass. The move collision alone, beside a test of every
// triangle, is measured by bench_move_collision.

#include <benchmark/benchmark.h>

#include <ctime>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bench_size.h"
#include "demo_section_worlds.h"
#include "disctool/demo_level.h"
#include "framework/game_clock.h"
#include "framework/level_sections.h"
#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_collision.h"
#include "world/collision/collision_stats.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_stream.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_pools.h"
#include "world/entity/entity_update.h"
#include "world/entity/game_entity.h"

namespace {

class BenchEntity : public GameEntity {
public:
    int UsesAsset(GodID) override { return 0; }
};

const EntityClassSizeRegistrar kBenchEntitySize("BenchEntity", 976, sizeof(BenchEntity));

constexpr int kDefaultEntities = 700;

struct Fixture {
    explicit Fixture(int entities) {
        StartCollisionEngine();
        sections = static_cast<int>(LoadDemoSectionWorlds().size());
        const std::int32_t counts[kEntityPoolCount] = {entities, 0, 0, 0, 0, 0, 0, 0, 0};
        GameEntityPoolsInit(counts);

        std::mt19937 random(7);
        // Over the sections (400 units square each, side by side along x),
        // just above their floors.
        const float width = 400.0f * static_cast<float>(sections > 0 ? sections : 1);
        std::uniform_real_distribution<float> x(20.0f, width - 20.0f), z(20.0f, 380.0f), y(0.0f, 10.0f);
        std::uniform_real_distribution<float> speed(-3.0f, 3.0f);
        for (int i = 0; i < entities; ++i) {
            auto* e = new (GameEntity::Allocate(976, 0, 0)) BenchEntity();
            // A character's volume: radius 30, half height 90, centre 90 up.
            e->m_radius = 30.0f;
            e->m_halfHeight = 90.0f;
            e->m_centreOffset = RwV3d{0.0f, 90.0f, 0.0f};
            e->m_queryMask = 0xFFFFFFFF;
            RwFrame* frame = RwFrameCreate();
            const RwV3d at{x(random), y(random), z(random)};
            RwFrameTranslate(frame, &at, rwCOMBINEREPLACE);
            e->m_rootFrameRef.Set(frame);
            // Soldiers, vehicles and scenery of both sides in their lists.
            const int kind = i % 4;
            const std::uint32_t kinds[4] = {0x20 | 1, 0x20 | 2, 0x80 | 2, 0x100};
            const int lists[4] = {eListSoldiers, eListSoldiersSide2, eListVehiclesSide2, eListAnimatedBG};
            e->SetKindWord(kinds[kind]);
            e->SetState(eEntityGravity | eEntityWorldCollision | eEntityEntityPass);
            const RwV3d v{speed(random), 0.0f, speed(random)};
            e->SetVelocity(&v);
            e->m_move.m_damping = RwV3d{-0.02f, 0.0f, -0.02f};
            e->m_move.m_angularVelocity = RwV3d{0.0f, speed(random), 0.0f};
            if (kind == 2) {
                e->m_move.m_limited = 1;
                e->m_move.m_maxSpeed = RwV3d{8.0f, 8.0f, 8.0f};
                e->m_move.m_friction = RwV3d{0.05f, 0.05f, 0.05f};
            }
            GameEntity::AddToList(e, lists[kind]);
        }
    }
    // Everything goes back: the entities (with their frames), the pools, the
    // worlds and the engine.
    ~Fixture() {
        EntitySystemShutdown();
        StopDemoSectionWorlds(sections);
    }
    int sections = 0;
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
};

// The thread's CPU time: the share of a frame is the frame's own work,
// whatever else the machine runs.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_EntityFrame(benchmark::State& state) {
    const int entities = static_cast<int>(bench::Size(kDefaultEntities));
    Fixture fixture(entities);
    FrameTime = 1.0f;
    double seconds = 0.0;
    ResetCollisionCounters();
    for (auto _ : state) {
        const double start = ThreadSeconds();
        GameEntity::ScanLists(nullptr);
        UpdateEntities();
        RwFrameSyncDirty();
        ++FrameCount;
        seconds += ThreadSeconds() - start;
    }
    if (fixture.sections == 0) state.SkipWithError("the demo level's sections did not load");
    state.counters["sections"] = fixture.sections;
    // The collision work a frame asks for.
    const CollisionStats& stats = GetCollisionStats();
    const double n = static_cast<double>(state.iterations());
    state.counters["moves/frame"] = stats.moves / n;
    state.counters["sweeps/frame"] = stats.sweeps / n;
    state.counters["lineQueries/frame"] = stats.lineQueries / n;
    state.counters["worldQueries/frame"] = stats.worldQueries / n;
    state.counters["size"] = entities;
    state.counters["us_per_entity"] = seconds / static_cast<double>(state.iterations()) / entities * 1e6;
    // The console's frame is a sixtieth of a second (CPU time).
    state.counters["frame_share_percent"] = seconds / static_cast<double>(state.iterations()) / (1.0 / 60.0) * 100.0;
}
BENCHMARK(BM_EntityFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_SIZED_MAIN()

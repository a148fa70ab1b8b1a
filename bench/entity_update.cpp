// One frame of the entity system with 700 entities: the scan of the lists
// and the update walk, with every entity's update steps and movement
// (gravity, damping, turning, limited-mode friction), the world-collision
// step with its move collision (no section holds a world, so it finds
// nothing and the entities hang unsupported), and the deferred-destroy pass.
// The move collision against level geometry is measured by
// bench_move_collision.

#include <benchmark/benchmark.h>

#include <chrono>
#include <new>
#include <random>

#include "framework/game_clock.h"
#include "framework/rw_object_plugins.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_frame.h"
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

constexpr int kEntities = 700;

struct Fixture {
    Fixture() {
        RwEngineInit(nullptr, 0, 0);
        FrameLinkPluginAttach();
        const RwEngineOpenParams params{0};
        RwEngineOpen(&params);
        RwEngineStart();
        const std::int32_t counts[kEntityPoolCount] = {kEntities, 0, 0, 0, 0, 0, 0, 0, 0};
        GameEntityPoolsInit(counts);

        std::mt19937 random(7);
        std::uniform_real_distribution<float> coord(-5000.0f, 5000.0f);
        std::uniform_real_distribution<float> speed(-3.0f, 3.0f);
        for (int i = 0; i < kEntities; ++i) {
            auto* e = new (GameEntity::Allocate(976, 0, 0)) BenchEntity();
            RwFrame* frame = RwFrameCreate();
            const RwV3d at{coord(random), 0.0f, coord(random)};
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
    // Everything goes back: the entities (with their frames), the pools and
    // the engine.
    ~Fixture() {
        EntitySystemShutdown();
        RwEngineStop();
        RwEngineClose();
        RwEngineTerm();
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
};

void BM_EntityFrame700(benchmark::State& state) {
    Fixture fixture;
    FrameTime = 1.0f;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        GameEntity::ScanLists(nullptr);
        UpdateEntities();
        RwFrameSyncDirty();
        ++FrameCount;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The console's frame is a sixtieth of a second.
    state.counters["frame_share_percent"] = seconds / static_cast<double>(state.iterations()) / (1.0 / 60.0) * 100.0;
}
BENCHMARK(BM_EntityFrame700)->Unit(benchmark::kMicrosecond);

}  // namespace

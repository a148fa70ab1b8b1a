// The player on the demo level's section worlds under the demo's pad script
// (walk off the crate, crouch, prone, stand, jump), 600 frames of its
// update, movement and world collision (the knee sweep, the capsule move
// with its ground probes, the step-up line) and eye, beside the base entity
// movement of a test entity of the player's size (radius 20, half height 90)
// driven along the path the player took, in the same run:
//   BM_PlayerPadScript: the player's 600 frames;
//   BM_BaseEntityAlongPath: the base GameEntity steps (update, move, world
//     collision) of the test entity over the same 600 frames.
// Each reports the time of one frame (us_per_frame, in microseconds) and its
// share of a 60 Hz frame (pct_of_16.67ms, in per cent); the benchmark library
// prints both with a time suffix, which they do not have.

#include <benchmark/benchmark.h>

#include <new>
#include <vector>

#include "actors/player/player_entity.h"
#include "actors/defs/player_weapon_defs.h"
#include "core/settings_record.h"
#include "demo_section_worlds.h"
#include "disctool/demo_player.h"
#include "input/controller_input.h"
#include "levelobjects/spawning/player_trigger.h"
#include "platform/rw/rw_frame.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_pools.h"
#include "world/entity/game_entity.h"

namespace {

constexpr int kFrames = 600;

class BenchWalker : public GameEntity {
public:
    int UsesAsset(GodID) override { return 0; }
};
const EntityClassSizeRegistrar kBenchWalkerSize("BenchWalker", 976, sizeof(BenchWalker));

// The game inputs the demo's pad script gives at a frame of its run.
void PadInputs(std::uint32_t frame) {
    ControllerPort& port = g_controllerInput.Ports()[0];
    for (InputRecord& r : port.inputs) r.value = 0.0f;
    if (frame >= kDemoPadWalkFrom && frame < kDemoPadWalkTo) port.inputs[0].value = 1.0f;
    if (frame == kDemoPadCrouch || frame == kDemoPadProne) port.inputs[10].value = 1.0f;
    if (frame == kDemoPadRise || frame == kDemoPadStand || frame == kDemoPadJump) {
        port.inputs[9].value = 1.0f;
        port.inputs[4].value = 1.0f;
    }
}

struct Fixture {
    PlayerTrigger* trigger = nullptr;
    PlayerEntity* player = nullptr;
    GameEntity* walker = nullptr;
    std::vector<RwV3d> path;

    Fixture() {
        StartCollisionEngine();
        LoadDemoSectionWorlds();
        const std::int32_t counts[kEntityPoolCount] = {1, 0, 0, 0, 0, 0, 1, 0, 0};
        GameEntityPoolsInit(counts);
        ProfileDefaults();
        PlayerWeaponDefsInit();
        g_controllerInput.SetDeadZone(0.0f);
        GetPlayerWeaponDef(kDemoPlayerRifleType)->clipSize = 5;
        trigger = new (std::nothrow) PlayerTrigger();
        trigger->m_playerIndex = 0;
        trigger->m_eyeHeights[0] = kDemoPlayerEye;
        trigger->m_eyeHeights[1] = 50.0f;
        trigger->m_eyeHeights[2] = 15.0f;
        trigger->m_collisionHeight = 90.0f;
        trigger->m_stepHeight = 20.0f;
        trigger->m_collisionRadius = 20.0f;
        trigger->m_jumpSpeed = 8.0f;
        trigger->m_safeFallHeight = kDemoSafeFall;
        trigger->m_deadlyFallHeight = kDemoLethalFall;
        trigger->m_carried[0] = kDemoPlayerRifleType;
        trigger->m_startWeapon = kDemoPlayerRifleType;
        player = PlayerEntity::Create(trigger);
        player->SetupFromTrigger();
        walker = new (GameEntity::Allocate(976, 0, 0)) BenchWalker();
        walker->m_radius = 20.0f;
        walker->m_halfHeight = 90.0f;
        walker->m_centreOffset = RwV3d{0.0f, 90.0f, 0.0f};
        walker->m_queryMask = 0xFFFFFFFF;
        walker->SetState(eEntityCollision | eEntityGravity | eEntityMoving | eEntityWorldCollision);
        walker->m_rootFrameRef.Set(RwFrameCreate());
        // The path: one run of the player.
        RunPlayer(&path);
    }

    void RunPlayer(std::vector<RwV3d>* record) {
        const RwV3d start{kDemoPlayerStart[0], kDemoPlayerStart[1], kDemoPlayerStart[2]};
        RwMatrix* m = RwFrameGetMatrix(player->GetRootFrame());
        RwMatrixSetIdentity(m);
        player->SetPosition(&start);
        player->m_state = PlayerEntity::eOnFoot;
        player->m_stance = player->m_previousStance = 0;
        player->m_health = 1.0f;
        player->m_dead = 0;
        player->m_framesSinceMove = 3;
        player->m_landings = 0;
        for (std::uint32_t frame = 0; frame < kFrames; ++frame) {
            PadInputs(frame);
            player->PreUpdate(1.0f);
            player->Update(1.0f);
            if (player->HasState(eEntityMoving)) player->Move(1.0f);
            if (player->HasState(eEntityMoving | eEntityWorldCollision)) player->HandleWorldCollision(1.0f);
            player->PostUpdate(1.0f);
            if (record) record->push_back(*player->GetPosition());
        }
    }

    void RunWalker() {
        RwFrame* frame = walker->GetRootFrame();
        RwV3d start = path.front();
        start.y -= kDemoPlayerEye;
        RwFrameTranslate(frame, &start, rwCOMBINEREPLACE);
        RwFrameUpdateObjects(frame);
        for (std::size_t i = 1; i < path.size(); ++i) {
            const RwV3d* at = walker->GetPosition();
            const RwV3d v{path[i].x - at->x, 0.0f, path[i].z - at->z};
            walker->SetVelocity(&v);
            walker->GameEntity::Update(1.0f);
            walker->GameEntity::Move(1.0f);
            walker->GameEntity::HandleWorldCollision(1.0f);
            walker->GameEntity::PostUpdate(1.0f);
        }
    }
};

Fixture& Get() {
    static Fixture fixture;
    return fixture;
}

// Microseconds of one frame, and its share (per cent) of a 60 Hz frame.
void Report(benchmark::State& state) {
    const auto kPerFrame = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
    state.counters["frames"] = kFrames;
    state.counters["us_per_frame"] = benchmark::Counter(kFrames / 1e6, kPerFrame);
    state.counters["pct_of_16.67ms"] = benchmark::Counter(kFrames / 6000.0, kPerFrame);
}

void BM_PlayerPadScript(benchmark::State& state) {
    Fixture& f = Get();
    for (auto _ : state) f.RunPlayer(nullptr);
    benchmark::DoNotOptimize(f.player->m_health);
    Report(state);
}
BENCHMARK(BM_PlayerPadScript)->Unit(benchmark::kMillisecond);

void BM_BaseEntityAlongPath(benchmark::State& state) {
    Fixture& f = Get();
    for (auto _ : state) f.RunWalker();
    benchmark::DoNotOptimize(f.walker->GetPosition()->x);
    Report(state);
}
BENCHMARK(BM_BaseEntityAlongPath)->Unit(benchmark::kMillisecond);

}  // namespace

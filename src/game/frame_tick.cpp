/*
 * Runs one frame of the game by walking a table of named hooks. GameFrameTick updates the clock,
 * then input and menus, lets the load sequencer say whether the level is ready, and picks the
 * running table, the reduced table or neither. A hook's name goes to the trace just before it
 * runs, so a table's order is both the order of execution and the order an observer sees. Moving a
 * row changes which modules see this frame's results and which see the last frame's.
 */
#include "game/frame_tick.h"

#include "actors/projectiles/generators/projectile_generators.h"
#include "actors/projectiles/projectiles.h"
#include "ai/controller/ai_data.h"
#include "ai/perception/ai_line_of_fire.h"
#include "ai/services/ai_systems.h"
#include "ai/paths/astar_requests.h"
#include "audio/audio_layer.h"
#include "audio/audio_stream.h"
#include "framework/anim_textures.h"
#include "framework/framework_start.h"
#include "framework/game_clock.h"
#include "framework/level_camera.h"
#include "framework/level_load.h"
#include "framework/level_sections.h"
#include "framework/module_hook_trace.h"
#include "framework/run_state.h"
#include "game/level_start.h"
#include "game/pause_update.h"
#include "game/program_variants.h"
#include "input/controller_input.h"
#include "levelobjects/spawning/ccess_pool_manager.h"
#include "levelobjects/mission/objective_manager.h"
#include "levelobjects/zones/pulse_zones.h"
#include "levelobjects/scenery/shrimps.h"
#include "render/decals.h"
#include "render/fade.h"
#include "render/frame_renderer.h"
#include "render/particle_spawners.h"
#include "render/particles.h"
#include "render/triggered_particles.h"
#include "render/world_render.h"
#include "script/objects/script_action_queue.h"
#include "script/messaging/tavitimer.h"
#include "shell/display_manager.h"
#include "shell/menus.h"
#include "world/banks/clump_banks.h"
#include "world/collision/collision_stats.h"
#include "world/entity/entity_update.h"
#include "world/entity/game_entity.h"

namespace {

// One row of a frame table. run is a plain function pointer, so a lambda used here cannot capture
// anything and has to reach its module through globals or singletons.
struct FrameHook {
    const char* name;
    void (*run)(float frameTime);
    // A step of one program only: it neither runs nor is traced where this
    // says so (none: every program's).
    bool (*absent)() = nullptr;
};

// Each hook that takes the frame time gets FrameTime; the others ignore it.
const FrameHook kRunningFrame[] = {
    {"NetworkFrontEndUpdate", [](float ft) { GetProgramVariants().networkUpdate(ft); },
     [] { return GetProgramVariants().networkUpdate == nullptr; }},
    {"DisplayManager::Update", [](float ft) {
         // The optional meter runs inside the display manager's step, ahead of its update, so it
         // has no name of its own in the trace. The reduced frame does the same.
         if (auto meter = GetProgramVariants().frameMeter) meter();
         DisplayManager::Get().Update(ft);
     }},
    {"AudioPreUpdate", AudioPreUpdate},
    {"FrameworkTick", [](float) { FrameworkTick(); }},
    {"tavitimer::Update", tavitimer::Update},
    {"ScriptActionQueue::Tick", ScriptActionQueue::Tick},
    {"ClumpBanks::Update", [](float) { ClumpBanks::Update(); }},
    {"AIData::Tick", AIData::Tick},
    {"CCESSPoolManager::Tick", CCESSPoolManager::Tick},
    {"GameEntity::ScanLists", [](float) { GameEntity::ScanLists(GetLevelCamera()); }},
    {"UpdateEntities", [](float) { UpdateEntities(); }},
    {"AudioUpdate", [](float ft) { AudioUpdate(1, ft); }},
    {"ProjectilesUpdate", ProjectilesUpdate},
    {"Shrimps::Tick", Shrimps::Tick},
    {"ParticleSpawnersUpdate", ParticleSpawnersUpdate},
    {"PulseZones::Tick", PulseZones::Tick},
    {"SectionsUpdate", [](float) { SectionsUpdate(); }},
    {"AStarRequests::Tick", [](float) { AStarRequests::Tick(); }},
    {"AILineOfFire::Tick", AILineOfFire::Tick},
    {"TickAISystems", TickAISystems},
    {"ObjectiveManager::Tick", ObjectiveManager::Tick},
    {"UpdateTriggeredParticles", UpdateTriggeredParticles},
    {"UpdateParticles", UpdateParticles},
    {"ProjectileGeneratorsUpdate", ProjectileGeneratorsUpdate},
    {"DecalsUpdate", [](float) { DecalsUpdate(); }},
    {"WorldRenderUpdate", [](float) { WorldRenderUpdate(); }},
    {"UpdateFade", UpdateFade},
    {"AudioPostUpdate", AudioPostUpdate},
    {"AnimTexturesUpdate", [](float) { AnimTexturesUpdate(); }},
    {"CollisionStatsEndFrame", [](float) { CollisionStatsEndFrame(); }},
    {"RenderFrame", [](float) { RenderFrame(0); }},
    {"ResetCollisionCounters", [](float) { ResetCollisionCounters(); }},
};

// Leaves out the world's updates (entities, AI, projectiles, particles) but keeps the display, the
// audio streams and the renderer going. It closes with the same three steps as the running frame:
// the collision statistics are ended before drawing and the counters reset after it.
const FrameHook kReducedFrame[] = {
    {"DisplayManager::Update", [](float ft) {
         if (auto meter = GetProgramVariants().frameMeter) meter();
         DisplayManager::Get().Update(ft);
     }},
    {"AudioStream::Update 0", [](float) { AudioStream::Get(0)->Update(); }},
    {"AudioStream::Update 1", [](float) { AudioStream::Get(1)->Update(); }},
    {"AudioStream::Update 2", [](float) { AudioStream::Get(2)->Update(); }},
    {"AudioService", [](float) { AudioPausedService(); }},
    {"CollisionStatsEndFrame", [](float) { CollisionStatsEndFrame(); }},
    {"RenderFrame", [](float) { RenderFrame(0); }},
    {"ResetCollisionCounters", [](float) { ResetCollisionCounters(); }},
};

template <int N>
void Run(const char* part, const FrameHook (&hooks)[N]) {
    // FrameTime is read again for each hook, so a hook that changed it would affect the hooks
    // after it.
    for (const FrameHook& h : hooks) {
        // Asked every frame and before the trace, so a skipped row leaves no name behind. For
        // NetworkFrontEndUpdate this test is also what keeps a null networkUpdate from being
        // called.
        if (h.absent && h.absent()) continue;
        TraceModuleHook(part, h.name);
        h.run(FrameTime);
    }
}

// File scope: the frame tick is a table of plain functions; tests read what the last frame did.
bool g_waitedForTime = false;

}  // namespace

void FrameHookEmpty() {}

bool GameFrameWaitedForTime() { return g_waitedForTime; }

void GameFrameTick() {
    TraceModuleHook(kFrameTickName, "GameClockUpdate");
    GameClockUpdate();
    TraceModuleHook(kFrameTickName, "ControllerInput::Update");
    g_controllerInput.Update();
    g_controllerInput.UpdateVibration();
    FrameHookEmpty();
    TraceModuleHook(kFrameTickName, "MenuUpdate");
    MenuUpdate();
    if (LevelRunning) {
        TraceModuleHook(kFrameTickName, "PauseUpdate");
        // The step is traced whenever the level runs, even in a program that supplies no pause
        // update.
        if (auto pause = GetProgramVariants().pauseUpdate) pause();
    }
    TraceModuleHook(kFrameTickName, "LoadSequencer");
    const bool ready = LoadSequencer();
    // Ready with a frame time of 0 sets the flag, ready with 0.016 clears it and runs the full
    // table, and not ready clears it whatever the time. Writing the test as a negated comparison
    // makes a NaN count as no time, matching the branch below.
    g_waitedForTime = ready && !(FrameTime > 0.0f);
    if (ready && FrameTime > 0.0f)
        Run(kRunningFrameName, kRunningFrame);
    else if (RunState & eRunPaused)
        Run(kReducedFrameName, kReducedFrame);
    // Reached on every path, also when neither table ran, so each GameClockUpdate is paired with
    // one end of frame.
    GameClockEndFrame();
}

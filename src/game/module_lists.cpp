/*
 * Holds the order in which the game's modules start, restart and shut down. Each list is a table
 * of named hooks that Run walks from top to bottom, tracing each name before its call. The
 * shutdown list is cut into groups so that a pump can run before the first and after each one. The
 * steps share the global load-stage flags, RestartCount and LoadingProgressCount with
 * LoadSequencer and the loading screen. The position of a line is its meaning here: moving one
 * changes which modules are up when it runs.
 */
#include "game/module_lists.h"

#include "actors/defs/npc_weapon_defs.h"
#include "levelobjects/spawning/pickup_types.h"
#include "actors/defs/player_weapon_defs.h"
#include "actors/projectiles/generators/projectile_generators.h"
#include "actors/projectiles/projectiles.h"
#include "ai/paths/ai_astar_checks.h"
#include "ai/cover/ai_cover_search.h"
#include "ai/controller/ai_data.h"
#include "ai/perception/ai_distance_checks.h"
#include "ai/perception/ai_hearing.h"
#include "ai/perception/ai_line_of_fire.h"
#include "ai/perception/ai_vision.h"
#include "ai/squads/maneuver.h"
#include "ai/paths/path_graph.h"
#include "ai/squads/squad.h"
#include "audio/audio_layer.h"
#include "core/heap_layer.h"
#include "framework/anim_textures.h"
#include "framework/cevent.h"
#include "framework/delete_events.h"
#include "framework/flow_events.h"
#include "framework/game_clock.h"
#include "framework/game_data_command.h"
#include "framework/instance_registry.h"
#include "framework/level_camera.h"
#include "framework/level_load.h"
#include "framework/level_record_stream.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "framework/module_hook_trace.h"
#include "framework/resource_registry.h"
#include "framework/run_state.h"
#include "framework/tex_dict_list.h"
#include "game/game_main.h"
#include "game/pause_update.h"
#include "game/program_variants.h"
#include "god/god_database.h"
#include "god/god_level_surface_table.h"
#include "input/controller_input.h"
#include "levelobjects/spawning/ccess_pool_manager.h"
#include "levelobjects/mission/help_message_queue.h"
#include "levelobjects/level/level_info.h"
#include "levelobjects/mission/objective_manager.h"
#include "levelobjects/spawning/player_trigger.h"
#include "levelobjects/zones/pulse_zones.h"
#include "levelobjects/level/section_info.h"
#include "levelobjects/scenery/shrimps.h"
#include "levelobjects/level/starting_sections.h"
#include "platform/rw/rw_engine.h"
#include "render/decals.h"
#include "render/entity_pipeline.h"
#include "render/fade.h"
#include "render/frame_renderer.h"
#include "render/particle_spawners.h"
#include "render/particle_surface_events.h"
#include "render/particles.h"
#include "render/triggered_particles.h"
#include "render/world_render.h"
#include "script/objects/handle_table.h"
#include "script/objects/script_action_queue.h"
#include "script/vm/script_debug.h"
#include "script/objects/script_objects.h"
#include "script/image/script_resources.h"
#include "script/vm/script_vm.h"
#include "script/messaging/tavimessman.h"
#include "script/messaging/tavitimer.h"
#include "shell/display_manager.h"
#include "shell/save_manager.h"
#include "shell/menus.h"
#include "shell/movies.h"
#include "shell/player_profile.h"
#include "world/animation/anim_banks.h"
#include "world/animation/anim_system.h"
#include "world/banks/clump_banks.h"
#include "world/collision/collision_stats.h"
#include "world/entity/entity_pools.h"
#include "world/entity/level_globals.h"
#include "world/proximity/proximity.h"
#include "world/banks/weapon_banks.h"
#include "world/collision/zones.h"

namespace {

// One step of a list. Names needn't be unique: "purge free lists" stands twice in the start list,
// so a trace line is told apart by its place, not by its name alone.
struct ModuleHook {
    const char* name;
    // A plain function pointer without arguments or result. A function of another shape is wrapped
    // in a lambda, which must capture nothing to convert to this type.
    void (*run)();
    // A step of one program only: it neither runs nor is traced where this
    // says so (none: every program's).
    bool (*absent)() = nullptr;
};

// File scope: the shutdown pump, a hook that SetShutdownPump may replace
// (none: the program's own, the multiplayer session's pump).
ShutdownPump g_pump = nullptr;

// Runs the hooks in table order. Nothing is reported back, so a failing step can't stop the ones
// after it.
void Run(const char* list, const ModuleHook* hooks, int count) {
    for (int i = 0; i < count; ++i) {
        // Asked again on each run, so the answer follows the program variant in force at that
        // moment. A hook without this test always runs.
        if (hooks[i].absent && hooks[i].absent()) continue;
        // Traced before the call, so when a step hangs or crashes, the last name in the trace is
        // that step.
        TraceModuleHook(list, hooks[i].name);
        hooks[i].run();
    }
}

// Takes the count from the array's type, so a hook added to a table needs no number changed.
template <int N>
void Run(const char* list, const ModuleHook (&hooks)[N]) {
    Run(list, hooks, N);
}

// Gives other work a turn between shutdown groups. The pump is looked up on each call, so one set
// or removed while a group runs takes effect at the next turn.
void Pump() {
    const ShutdownPump pump = g_pump ? g_pump : GetProgramVariants().shutdownPump;
    // With no pump from either source nothing is traced, so the shutdown trace then holds module
    // hooks alone.
    if (!pump) return;
    TraceModuleHook(kShutdownListName, kShutdownPumpHook);
    pump();
}

// Passes the event on without a test of its own.
void SendIfLinked(FlowEvent event) { SendFlowEvent(event); }

// Run once per game start by StartList. The clock is reset first after the free lists are purged,
// and the loader thread is running before the sections are set up. The script modules build on one
// another: handle table, virtual machine, resources, objects, then messages, action queue and
// timers, with the AI services after them. The shutdown groups undo most of this in reverse, so a
// module added here needs a matching place there, and usually one in the restart list.
const ModuleHook kStartList[] = {
    {"purge free lists", RwFreeListPurgeAllFreeLists},
    // The single-player program fills its settings record right after the
    // clock reset, at every game start.
    {"ClockReset", [] {
         ClockReset();
         if (auto profileDefaults = GetProgramVariants().profileDefaults) profileDefaults();
     }},
    {"LevelWordsReset", LevelWordsReset},
    {"ParticleSurfaceEventsInit", ParticleSurfaceEventsInit},
    {"clear zone table", [] { LevelZones = ZoneData{0, nullptr, nullptr}; }},
    {"TexDictListInit", TexDictListInit},
    {"LoaderThreadStart", LoaderThreadStart},
    {"SectionsInit", SectionsInit},
    {"CreateEntityPipeline", CreateEntityPipeline},
    {"AnimBanksInit", AnimBanksInit},
    {"GodAssetPoolsInit", GodAssetPoolsInit},
    {"AudioLevelInit", AudioLevelInit},
    {"ParticleSpawnersInit", ParticleSpawnersInit},
    {"PulseZones::LevelStart", PulseZones::LevelStart},
    {"DisplayManager::Init", [] { DisplayManager::Get().Init(4, GetLevelCamera()); }},
    {"AnimTexturesInit", AnimTexturesInit},
    {"PathGraph::Start", PathGraph::Start},
    {"LevelDataInit", LevelDataInit},
    {"ProximityInit", ProximityInit},
    {"DecalsInit", DecalsInit},
    {"WorldRenderInit", WorldRenderInit},
    {"ParticlesInit", ParticlesInit},
    {"TriggeredParticlesInit", TriggeredParticlesInit},
    {"NPCWeaponDefsInit", NPCWeaponDefsInit},
    {"PlayerWeaponDefsInit", PlayerWeaponDefsInit},
    {"LevelInfo::LevelStart", LevelInfo::LevelStart},
    {"StartingSections::LevelStart", StartingSections::LevelStart},
    {"PlayerTrigger::LevelStart", PlayerTrigger::LevelStart},
    {"SectionInfo::LevelStart", SectionInfo::LevelStart},
    {"ProjectilesInit", ProjectilesInit},
    {"ProjectileGeneratorsInit", ProjectileGeneratorsInit},
    {"AnimSystemStart", AnimSystemStart},
    {"HandleTableStart", HandleTableStart},
    {"ScriptVMStart", ScriptVMStart},
    {"ScriptResourcesStart", ScriptResourcesStart},
    {"ScriptObjectsStart", ScriptObjectsStart},
    {"tavimessman::Start", tavimessman::Start},
    {"ScriptActionQueue::Start", ScriptActionQueue::Start},
    {"tavitimer::Start", tavitimer::Start},
    {"AIAStarChecks::Start", AIAStarChecks::Start},
    {"AICoverSearch::Start", AICoverSearch::Start},
    {"AIDistanceChecks::Start", AIDistanceChecks::Start},
    {"AIVision::Start", AIVision::Start},
    {"AIHearing::Start", AIHearing::Start},
    {"Maneuver::Start", Maneuver::Start},
    {"AILineOfFire::Start", AILineOfFire::Start},
    {"Squad::Start", Squad::Start},
    {"AIData::Start", AIData::Start},
    {"PickupTypesInit", PickupTypesInit},
    {"CCESSPoolManager::LevelStart", CCESSPoolManager::LevelStart},
    {"RegisterGameDataCommand", RegisterGameDataCommand},
    {"Shrimps::LevelStart", Shrimps::LevelStart},
    {"PendingLoadSteps = 0", [] { PendingLoadSteps = 0; }},
    {"ObjectiveManager::LevelStart", ObjectiveManager::LevelStart},
    {"HelpMessageQueue::LevelStart", HelpMessageQueue::LevelStart},
    {"RendererInit", RendererInit},
    {"MC_Start", [] { MC_Start(&FlowMemoryCard(), 0, 0); }},
    {"ClumpBanks::Init", ClumpBanks::Init},
    {"WeaponBanks::Init", WeaponBanks::Init},
    {"MoviesInit", MoviesInit},
    {"ResetCollisionCounters", ResetCollisionCounters},
    {"MenuInit", MenuInit},
    {"ProfileInit", ProfileInit},
    {"clear load-sequence flags",
     [] {
         // Comes near the end, after the modules have started, so no stage flag raised during
         // their start is left for LoadSequencer.
         ClearLoadSequenceFlags();
         // With the count at 0, LoadSequencer saves a checkpoint when it activates the level.
         RestartCount = 0;
         ClearPauseClockWords();
     }},
    {"purge free lists", RwFreeListPurgeAllFreeLists},
};

// Resets the level in place, without the pump turns of a shutdown. The AI and script modules are
// cleared in the order the shutdown uses, users before what they rest on: AIData early, the handle
// table late. The begin event goes out before those clears and the end event after the sections
// are restarted and the wanted ones updated. The first hook and the one before the fade call
// variant functions that may be null, and their absent tests are what keeps them from being called
// then.
const ModuleHook kRestartList[] = {
    {"NetQuitGame", [] { GetProgramVariants().restartListBegin(); },
     [] { return GetProgramVariants().restartListBegin == nullptr; }},
    {"restart count",
     [] {
         // Progress starts again from 2, not from 0 as after a shutdown, and the
         // AdvanceLoadingProgress hooks spread through the list move it on.
         LoadingProgressCount = 2;
         // From the first restart on the count is above 0, which keeps LoadSequencer from saving a
         // checkpoint on activation. The last hooks then arm LoadStageRestartEvent, so the
         // restart's start event is sent by a later LoadSequencer call, once no request is
         // pending.
         ++RestartCount;
     }},
    {"RendererLevelStart", RendererLevelStart},
    {"AdvanceLoadingProgress", AdvanceLoadingProgress},
    {"LoaderRestart", LoaderRestart},
    {"reset vibration", [] { g_controllerInput.ResetVibration(0, false); }},
    {"ObjectiveManager::LevelClear", ObjectiveManager::LevelClear},
    {"HelpMessageQueue::LevelClear", HelpMessageQueue::LevelClear},
    {"ParticleSpawnersLevelStart", ParticleSpawnersLevelStart},
    {"PulseZones::LevelClear", PulseZones::LevelClear},
    {"ProfileLevelStart", ProfileLevelStart},
    {"Shrimps::LevelClear", Shrimps::LevelClear},
    {"EntitySystemRestart", EntitySystemRestart},
    {"send iMsgDravoRestartSystemBegin", [] { SendIfLinked(eFlowRestartSystemBegin); }},
    {"AdvanceLoadingProgress", AdvanceLoadingProgress},
    {"CCESSPoolManager::LevelClear", CCESSPoolManager::LevelClear},
    {"PickupTypesLevelStart", PickupTypesLevelStart},
    {"AIData::Restart", AIData::Restart},
    {"AILineOfFire::Restart", AILineOfFire::Restart},
    {"Squad::Restart", Squad::Restart},
    {"Maneuver::Restart", Maneuver::Restart},
    {"AIHearing::Restart", AIHearing::Restart},
    {"AIVision::Restart", AIVision::Restart},
    {"AIDistanceChecks::Restart", AIDistanceChecks::Restart},
    {"AICoverSearch::Restart", AICoverSearch::Restart},
    {"AIAStarChecks::Restart", AIAStarChecks::Restart},
    {"tavitimer::Clear", tavitimer::Clear},
    {"ScriptActionQueue::Clear", ScriptActionQueue::Clear},
    {"tavimessman::Clear", tavimessman::Clear},
    {"ScriptObjectsClear", ScriptObjectsClear},
    {"ScriptResourcesClear", ScriptResourcesClear},
    {"ScriptVMClear", ScriptVMClear},
    {"HandleTableClear", HandleTableClear},
    {"AnimSystemRestart", AnimSystemRestart},
    {"ProjectileGeneratorsLevelStart", ProjectileGeneratorsLevelStart},
    {"ProjectilesLevelStart", ProjectilesLevelStart},
    {"ClumpBanks::Shutdown", ClumpBanks::Shutdown},
    {"WeaponBanks::Reset", WeaponBanks::Reset},
    {"LevelInfo::LevelClear", LevelInfo::LevelClear},
    {"StartingSections::LevelClear", StartingSections::LevelClear},
    {"PlayerTrigger::LevelClear", PlayerTrigger::LevelClear},
    {"SectionInfo::LevelClear", SectionInfo::LevelClear},
    {"PlayerWeaponDefsLevelStart", PlayerWeaponDefsLevelStart},
    {"NPCWeaponDefsLevelStart", NPCWeaponDefsLevelStart},
    {"TriggeredParticlesLevelStart", TriggeredParticlesLevelStart},
    {"DecalsLevelStart", DecalsLevelStart},
    {"WorldRenderLevelStart", WorldRenderLevelStart},
    {"ParticlesLevelStart", ParticlesLevelStart},
    {"ProximityRestart", ProximityRestart},
    {"PathGraph::Restart", PathGraph::Restart},
    {"LevelDataRestart", LevelDataRestart},
    {"DisplayManager::LevelStart", [] { DisplayManager::Get().LevelStart(); }},
    {"MenuLevelStart", MenuLevelStart},
    {"AudioRestart", AudioRestart},
    {"AdvanceLoadingProgress", AdvanceLoadingProgress},
    {"GodAssetStampTime", GodAssetStampTime},
    {"AnimBanksRestart", AnimBanksRestart},
    {"TexDictListRestart", TexDictListRestart},
    {"SectionsRestart", SectionsRestart},
    {"ResetCollisionCounters", ResetCollisionCounters},
    {"ClockRestart", ClockRestart},
    {"purge free lists", RwFreeListPurgeAllFreeLists},
    {"UpdateWantedSections", UpdateWantedSections},
    {"AdvanceLoadingProgress", AdvanceLoadingProgress},
    {"send iMsgDravoRestartSystemEnd", [] { SendIfLinked(eFlowRestartSystemEnd); }},
    {"AdvanceLoadingProgress", AdvanceLoadingProgress},
    {"purge free lists", RwFreeListPurgeAllFreeLists},
    {"AudioStartLevelLoops", AudioStartLevelLoops},
    {"ScriptDebugReport", [] { ScriptDebugReport("Game Restart END"); }},
    {"arm restart event", [] { LoadStageRestartEvent = 1; }},
    {"NetFlowRestartRound", [] { GetProgramVariants().restartListEnd(); },
     [] { return GetProgramVariants().restartListEnd == nullptr; }},
    {"fade in", [] { StartFade(0, 4.0f); }},
};

// The loader thread stops first, so it can't deliver data into modules that are going down. Only
// then are the pending steps zeroed, since a running loader might still change them. Entities go
// here too, before the AI, script and animation modules of the later groups.
const ModuleHook kShutdownGroup1[] = {
    {"LoaderThreadStop", LoaderThreadStop},
    {"PendingLoadSteps = 0", [] { PendingLoadSteps = 0; }},
    {"RendererLevelEnd", RendererLevelEnd},
    {"ObjectiveManager::LevelStop", ObjectiveManager::LevelStop},
    {"HelpMessageQueue::LevelStop", HelpMessageQueue::LevelStop},
    {"Shrimps::LevelStop", Shrimps::LevelStop},
    {"EntitySystemShutdown", EntitySystemShutdown},
    {"ParticleSpawnersLevelEnd", ParticleSpawnersLevelEnd},
    {"PulseZones::LevelStop", PulseZones::LevelStop},
    {"ProfileLevelEnd", ProfileLevelEnd},
    {"MoviesShutdown", MoviesShutdown},
};

// Drops the linked event handlers, the instance registry and the resources before the AI data and
// squads that follow. The registry and resources are emptied while the script and animation
// modules still stand.
const ModuleHook kShutdownGroup2[] = {
    {"DestroyLinkedHandlers", [] { DeleteEventHandlerEvent().DestroyLinkedHandlers(); }},
    {"InstanceRegistryClear", InstanceRegistryClear},
    {"ReleaseAllResources", [] { ReleaseAllResources(); }},
    {"UnregisterGameDataCommand", UnregisterGameDataCommand},
    {"CCESSPoolManager::LevelStop", CCESSPoolManager::LevelStop},
    {"PickupTypesLevelEnd", PickupTypesLevelEnd},
    {"AIData::Shutdown", AIData::Shutdown},
    {"AILineOfFire::Shutdown", AILineOfFire::Shutdown},
    {"Squad::Shutdown", Squad::Shutdown},
    {"Maneuver::Shutdown", Maneuver::Shutdown},
};

// The exact reverse of the start order from HandleTableStart to AIHearing::Start. The handle table
// goes last because it was the first of them to come up.
const ModuleHook kShutdownGroup3[] = {
    {"AIHearing::Shutdown", AIHearing::Shutdown},
    {"AIVision::Shutdown", AIVision::Shutdown},
    {"AIDistanceChecks::Shutdown", AIDistanceChecks::Shutdown},
    {"AICoverSearch::Shutdown", AICoverSearch::Shutdown},
    {"AIAStarChecks::Shutdown", AIAStarChecks::Shutdown},
    {"tavitimer::Stop", tavitimer::Stop},
    {"ScriptActionQueue::Stop", ScriptActionQueue::Stop},
    {"tavimessman::Stop", tavimessman::Stop},
    {"ScriptObjectsStop", ScriptObjectsStop},
    {"ScriptResourcesStop", ScriptResourcesStop},
    {"ScriptVMStop", ScriptVMStop},
    {"HandleTableStop", HandleTableStop},
};

// Also the reverse of the start list, from the animation system back to the path graph, except
// that decals, world render and particles end in the order they started.
const ModuleHook kShutdownGroup4[] = {
    {"AnimSystemStop", AnimSystemStop},
    {"ProjectileGeneratorsLevelEnd", ProjectileGeneratorsLevelEnd},
    {"ProjectilesLevelEnd", ProjectilesLevelEnd},
    {"SectionInfo::LevelStop", SectionInfo::LevelStop},
    {"PlayerTrigger::LevelStop", PlayerTrigger::LevelStop},
    {"StartingSections::LevelStop", StartingSections::LevelStop},
    {"LevelInfo::LevelStop", LevelInfo::LevelStop},
    {"PlayerWeaponDefsLevelEnd", PlayerWeaponDefsLevelEnd},
    {"NPCWeaponDefsLevelEnd", NPCWeaponDefsLevelEnd},
    {"TriggeredParticlesLevelEnd", TriggeredParticlesLevelEnd},
    {"DecalsLevelEnd", DecalsLevelEnd},
    {"WorldRenderLevelEnd", WorldRenderLevelEnd},
    {"ParticlesLevelEnd", ParticlesLevelEnd},
    {"ProximityShutdown", ProximityShutdown},
    {"LevelDataShutdown", LevelDataShutdown},
    {"PathGraph::Shutdown", PathGraph::Shutdown},
};

// The display, menus and audio end after the level's objects but before the weapon and animation
// banks.
const ModuleHook kShutdownGroup5[] = {
    {"DisplayManager::LevelEnd", [] { DisplayManager::Get().LevelEnd(); }},
    {"MenuShutdown", MenuShutdown},
    {"AudioLevelEnd", AudioLevelEnd},
    {"ClumpBanks::Reset", ClumpBanks::Reset},
};

// This group and the next two hold one hook each, which gives the pump a turn between them. Adding
// a hook to one of them puts it before that turn.
const ModuleHook kShutdownGroup6[] = {{"WeaponBanks::Shutdown", WeaponBanks::Shutdown}};
// The asset pools go after the weapon banks and before the animation banks, the reverse of their
// start.
const ModuleHook kShutdownGroup7[] = {{"GodAssetPoolsShutdown", GodAssetPoolsShutdown}};
const ModuleHook kShutdownGroup8[] = {{"AnimBanksShutdown", AnimBanksShutdown}};

// Takes down what the start list set up early: the entity pipeline, surface events, sections,
// texture dictionaries and clock. It comes after all the banks are gone.
const ModuleHook kShutdownGroup9[] = {
    {"DestroyEntityPipeline", DestroyEntityPipeline},
    {"LevelSurfaceTableFree", LevelSurfaceTableFree},
    {"ParticleSurfaceEventsFree", ParticleSurfaceEventsFree},
    {"SectionsShutdown", SectionsShutdown},
    {"AnimTexturesShutdown", AnimTexturesShutdown},
    {"TexDictListShutdown", TexDictListShutdown},
    {"ClockShutdown", ClockShutdown},
    {"free zone table",
     [] {
         // LevelZones owns both arrays. They must be freed here, because the start list overwrites
         // the pointers without freeing, and the reset below keeps the freed addresses from being
         // used or freed again.
         MemFreeArray(LevelZones.offsets);
         MemFreeArray(LevelZones.records);
         LevelZones = ZoneData{0, nullptr, nullptr};
     }},
};

// MoviesShutdown already ran in the first group, so it has to accept a second call. MC_Stop gets
// the same memory card object that MC_Start was given in the start list.
const ModuleHook kShutdownGroup10[] = {
    {"MoviesShutdown", MoviesShutdown},
    {"CollisionStatsEndFrame", CollisionStatsEndFrame},
    {"MC_Stop", [] { MC_Stop(&FlowMemoryCard()); }},
    {"purge free lists", RwFreeListPurgeAllFreeLists},
};

// Erases the array length from the type, so that groups of different sizes fit in one table.
struct HookGroup {
    const ModuleHook* hooks;
    int count;
};

// Pairs a table with its own length. The pointer stays valid because the tables live at file
// scope.
template <int N>
constexpr HookGroup Group(const ModuleHook (&hooks)[N]) {
    return HookGroup{hooks, N};
}

// The order here is the order of the shutdown. A group that isn't listed doesn't run, however
// complete its own table is.
const HookGroup kShutdownGroups[] = {
    Group(kShutdownGroup1), Group(kShutdownGroup2), Group(kShutdownGroup3), Group(kShutdownGroup4),
    Group(kShutdownGroup5), Group(kShutdownGroup6), Group(kShutdownGroup7), Group(kShutdownGroup8),
    Group(kShutdownGroup9), Group(kShutdownGroup10),
};

}  // namespace

// Null brings back the program variant's pump.
void SetShutdownPump(ShutdownPump pump) { g_pump = pump; }

// The result is 1 in every case, since the hooks have no way to report a failure.
int StartList() {
    Run(kStartListName, kStartList);
    return 1;
}

void RestartList() { Run(kRestartListName, kRestartList); }

// Pumps once before the first group and once after each, so the ten groups give eleven turns.
void ShutdownList() {
    Pump();
    // The stage flags are cleared before any module goes down, so no start stage is left to run
    // against modules that have ended.
    ClearLoadSequenceFlags();
    LoadingProgressCount = 0;
    for (const HookGroup& group : kShutdownGroups) {
        Run(kShutdownListName, group.hooks, group.count);
        // The pump also runs after the last group, when the modules are already down, so it can't
        // rely on any of them.
        Pump();
    }
}

/*
 * Carries a game from system start to stop, with the bits of RunState as the link between requests
 * and the loop. PlayGame brackets RunLoop with StartSystem and StopSystem. A request to leave or
 * change level sets a bit, which also blocks repeats, and starts a fade; the fade's callback then
 * sets eRunQuit, which ends the loop, or eRunLevelEnd, which makes the loop stop and start the
 * system in place. StartUp and ShutDown sit outside this and bracket the whole program.
 */
#include "game/game_main.h"

#include "core/settings_record.h"
#include "framework/flow_events.h"
#include "framework/framework_clock.h"
#include "framework/framework_start.h"
#include "framework/game_clock.h"
#include "framework/level_load.h"
#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "framework/rw_utilities.h"
#include "game/engine_start.h"
#include "game/frame_tick.h"
#include "game/iop_modules.h"
#include "game/level_start.h"
#include "game/module_lists.h"
#include "game/platform_hooks.h"
#include "game/platform_settings.h"
#include "game/program_variants.h"
#include "god/god_database.h"
#include "input/controller_input.h"
#include "levelobjects/level/level_shell.h"
#include "platform/kernel/kernel.h"
#include "platform/pad/libpad.h"
#include "platform/rw/rw_engine.h"
#include "render/fade.h"
#include "shell/save_manager.h"
#include "shell/movies.h"

#include <cstdint>

namespace {

// File scope: the system flow is a set of free functions; its card outlives every level.
SaveCard g_memoryCard;

// Idle needs both no pending asset in the database and no load steps left. RunLoop tests it afresh
// each turn instead of blocking, so a restart or level end waits with its bit still set.
bool DatabaseAndLoaderIdle() {
    GodID pending;
    GodAssetFirstPending(&pending);
    return pending.IsNone() && PendingLoadSteps <= 0;
}

void PlayCreditsIfAsked() {
    if (LevelWantsCredits()) PlayMovie("Credits.bik", nullptr, 1, 0);
}

}  // namespace

SaveCard& FlowMemoryCard() { return g_memoryCard; }

bool LevelWantsCredits() { return GetLevelShell().Display().credits != 0; }

// A variant without a startIop hook counts as success. After a failure GameMain still calls
// ShutDown, which therefore also runs on a partly started system.
bool StartUp() {
    CreateStartUpSemaphores();
    if (auto startIop = GetProgramVariants().startIop; startIop && !startIop()) return false;
    const PlatformSettings& ps = GetPlatformSettings();
    return EngineStartup(ps.videoWidth, ps.videoHeight, ps.colourDepth, ps.videoModeFlags);
}

void ShutDown() {
    EngineShutdown();
    if (auto stopIop = GetProgramVariants().stopIop) stopIop();
    DeleteStartUpSemaphores();
}

bool PlayGame() {
    if (!StartSystem()) return false;
    // Read before the loop, because StopSystem clears eRunRunning and the answer would be lost.
    bool loaded = RunState & eRunRunning;
    RunLoop();
    StopSystem();
    return loaded;
}

int StartSystem() {
    ReadClock();
    if (auto loading = GetProgramVariants().levelLoading) loading();
    RwFreeListPurgeAllFreeLists();
    if (!PlatformStartSystem()) return 0;
    const PlatformSettings& ps = GetPlatformSettings();
    FrameworkStart(ps.videoWidth, ps.videoHeight, ps.cameraRasterDepth);
    RegisterFlowEvents();
    RwFreeListPurgeAllFreeLists();
    StartList();
    InstallDmaBusErrorHandler();
    // The plain assignment drops all leftover bits, such as eRunQuit from the game before. A
    // failed load leaves RunState alone and StartSystem still returns 1, so callers must look at
    // eRunRunning.
    if (LoadLevel()) RunState = eRunRunning;
    ResetFades();
    return 1;
}

void RunLoop() {
    while ((RunState & eRunRunning) && !(RunState & eRunQuit)) {
        if ((RunState & eRunLevelRestart) && DatabaseAndLoaderIdle()) {
            RestartList();
            RunState &= ~eRunLevelRestart;
        }
        if (PendingEndAction && GetProgramVariants().runPendingEndAction) {
            // Cleared before the hook runs, so an action the hook itself asks for is kept for the
            // next turn.
            PendingEndAction = 0;
            GetProgramVariants().runPendingEndAction();
        }
        if ((RunState & eRunLevelEnd) && DatabaseAndLoaderIdle()) {
            auto restart = GetProgramVariants().restartGameSystem;
            (restart ? restart : RestartGameSystem)();
        }
        // A refused frame skips both the tick and the frame end, yet the loader below is still
        // polled.
        if (PlatformFrameBegin()) {
            GameFrameTick();
            PlatformFrameEnd();
        }
        LoaderPoll(false);
    }
}

void StopSystem() {
    if (auto leave = GetProgramVariants().leaveGame) leave();
    PadStopVibration();
    g_controllerInput.ResetVibration(0, true);
    ShutdownList();
    UnregisterFlowEvents();
    FrameworkStop();
    RemoveDmaBusErrorHandler();
    ReleaseLevelWorlds();
    RwFreeListPurgeAllFreeLists();
    RunState &= ~eRunRunning;
}

void RestartGameSystem() {
    StopSystem();
    StartSystem();
    // A successful load has already reset these bits. After a failed one they would stay set, and
    // eRunNextLevelRequested would block later level requests.
    RunState &= ~(eRunLevelEnd | eRunNextLevelRequested);
}

void RequestLevelQuitFromMenu() {
    if (RunState & eRunQuitRequested) return;
    RunState |= eRunQuitRequested;
    SetFadeCallback(QuitGameCallback, 1);
    StartFade(1, 1.0f);
}

// Leaves without the movies, cleanup and progress steps that LevelQuitCallback runs.
void QuitGameCallback() {
    SetCurrentLevel(-1);
    RunState |= eRunQuit;
}

void RequestQuitLevel() {
    if (RunState & eRunQuitRequested) return;
    RunState |= eRunQuitRequested;
    SetFadeCallback(LevelQuitCallback, 1);
    StartFade(1, 1.0f);
}

void LevelQuitCallback() {
    g_controllerInput.ResetVibration(0, true);
    PlayPendingMovieB();
    PlayCreditsIfAsked();
    LevelEndCleanup();
    LevelEndProgress(LevelEndPath::Quit);
    SetCurrentLevel(-1);
    RunState |= eRunQuit;
}

void RequestQuitAndLoadNextLevel(int nextLevel) {
    if (RunState & eRunNextLevelRequested) return;
    // The old level must be saved before the new one overwrites it; the guard above keeps a second
    // request from recording the new level as the previous one.
    SetPreviousLevel(GetCurrentLevel());
    SetCurrentLevel(nextLevel);
    RunState |= eRunNextLevelRequested;
    StartFade(1, 2.0f);
    SetFadeCallback(NextLevelCallback, 1);
}

void NextLevelCallback() {
    g_controllerInput.ResetVibration(0, true);
    PlayPendingMovieB();
    PlayCreditsIfAsked();
    CheckpointClear();
    CheckpointRestore();
    LevelEndCleanup();
    LevelEndProgress(LevelEndPath::NextLevel);
    // The current level is already the next one, so it is not set to -1 here, and RunLoop goes on
    // to load it.
    RunState |= eRunLevelEnd;
}

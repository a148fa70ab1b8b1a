#include "game/game_main.h"

#include "audio/audio_layer.h"
#include "core/host_log.h"
#include "core/settings_record.h"
#include "framework/camera_setup.h"
#include "framework/flow_events.h"
#include "framework/framework_clock.h"
#include "framework/framework_start.h"
#include "framework/game_clock.h"
#include "framework/level_load.h"
#include "framework/loader_thread.h"
#include "platform/rw/rt2d_device.h"
#include "framework/run_state.h"
#include "framework/rw_utilities.h"
#include "game/engine_start.h"
#include "game/frame_tick.h"
#include "game/game_hooks.h"
#include "game/iop_modules.h"
#include "game/level_start.h"
#include "game/module_lists.h"
#include "game/network_front_end_hooks.h"
#include "game/platform_hooks.h"
#include "game/platform_settings.h"
#include "game/program_variants.h"
#include "god/god_database.h"
#include "input/controller_input.h"
#include "levelobjects/level/level_shell.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "platform/kernel/kernel.h"
#include "platform/pad/libpad.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_engine.h"
#include "render/fade.h"
#include "shell/display_manager.h"
#include "shell/front_end.h"
#include "shell/save_manager.h"
#include "shell/movies.h"
#include "ui/exit_flags.h"

#include <cstdint>

namespace {

// File scope: the system flow is a set of free functions; its card and flags outlive every level.
std::uint32_t g_programCheatFlags = 0;
SaveCard g_memoryCard;

bool ExitWordSet() { return ExitToNetworkSetup || ExitToBootProgram || ExitFrontEndFailed; }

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

bool GameMain() {
    InstallGameHooks();
    PlatformSettings& ps = GetPlatformSettings();
    if (ps.hostSettingsRecord) {
        ps.cheatFlags = reinterpret_cast<std::uint32_t*>(ps.hostSettingsRecord + 52);
        HostLog("Cheatflags Address %lx\n", static_cast<unsigned long>(ps.hostSettingsRecord + 52));
    } else {
        ps.cheatFlags = &g_programCheatFlags;
    }
    // The console goes on without a working engine; here a failed start is
    // reported and the program leaves.
    if (!StartUp()) {
        HostLog("start-up failed: leaving\n");
        ShutDown();
        return false;
    }
    RunFrontEnd();
    if (!ExitWordSet()) {
        cNetGameFlow::waitForLoadDirective();
        cNetGameSession& session = GetNetGameSession();
        cNetGameFlow& flow = GetNetGameFlow();
        for (;;) {
            if (flow.m_returnToFrontEnd) {
                session.disconnect();
                flow.reset();
                RunFrontEnd();
                if (ExitWordSet()) break;
                cNetGameFlow::waitForLoadDirective();
            } else {
                flow.m_companion = 0;
            }
            if (!session.isConnected()) {
                flow.m_returnToFrontEnd = true;
            } else if (!PlayGame()) {
                // Starting the same level again would fail again without end.
                HostLog("game: the level did not load; back to the front end\n");
                session.disconnect();
            }
        }
    }
    ShutDown();
    return true;
}

bool StartUp() {
    // What a start of the program would find, so that a program run again
    // in the same process begins as the first did.
    ExitToNetworkSetup = ExitToBootProgram = ExitFrontEndFailed = 0;
    FrontEndReset();
    CreateStartUpSemaphores();
    if (!GetProgramVariants().startIop()) return false;
    const PlatformSettings& ps = GetPlatformSettings();
    return EngineStartup(ps.videoWidth, ps.videoHeight, ps.colourDepth, ps.videoModeFlags);
}

void ShutDown() {
    EngineShutdown();
    GetProgramVariants().stopIop();
    DeleteStartUpSemaphores();
}

int RunFrontEnd() {
    const PlatformSettings& ps = GetPlatformSettings();
    RwFreeListPurgeAllFreeLists();
    RpWorld* world = CreateEmptyWorld();
    RwCamera* camera = CameraCreate(static_cast<int>(ps.videoWidth), static_cast<int>(ps.videoHeight),
                                    static_cast<int>(ps.cameraRasterDepth));
    RwCameraSetNearClipPlane(camera, 1.0f);
    RwCameraSetFarClipPlane(camera, 100.0f);
    RpWorldAddCamera(world, camera);
    Rt2dOpen(camera);
    Rt2dSetLayerDepth(RwCameraGetNearClipPlane(camera) + 0.1f);

    DisplayManager::ShowLoadingBanner(camera);
    DisplayManager& dm = DisplayManager::Get();
    dm.Init(1, camera);
    ClockReset();
    GodAssetPoolsInit();
    AudioLevelInit();
    if (!g_controllerInput.Started()) g_controllerInput.Reset();

    FrontEndRun(camera);
    if (!ExitWordSet()) dm.ShowLoadScreen();

    dm.LevelEnd();
    AudioLevelEnd();
    GodAssetPoolsShutdown();
    ClockShutdown();
    Rt2dClose();
    RpWorldRemoveCamera(world, camera);
    CameraDestroy(camera);
    RpWorldDestroy(world);
    RwFreeListPurgeAllFreeLists();
    FrontEndEndHook();
    return 0;
}

bool PlayGame() {
    if (!StartSystem()) return false;
    bool loaded = RunState & eRunRunning;
    RunLoop();
    StopSystem();
    return loaded;
}

int StartSystem() {
    ReadClock();
    NetFlowLoadingLevel();
    RwFreeListPurgeAllFreeLists();
    if (!PlatformStartSystem()) return 0;
    const PlatformSettings& ps = GetPlatformSettings();
    FrameworkStart(ps.videoWidth, ps.videoHeight, ps.cameraRasterDepth);
    RegisterFlowEvents();
    RwFreeListPurgeAllFreeLists();
    StartList();
    InstallDmaBusErrorHandler();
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
            PendingEndAction = 0;
            GetProgramVariants().runPendingEndAction();
        }
        if ((RunState & eRunLevelEnd) && DatabaseAndLoaderIdle()) GetProgramVariants().restartGameSystem();
        if (PlatformFrameBegin()) {
            GameFrameTick();
            PlatformFrameEnd();
        }
        LoaderPoll(false);
    }
}

void StopSystem() {
    NetLeaveGame();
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
    RunState &= ~(eRunLevelEnd | eRunNextLevelRequested);
}

void RequestLevelQuitFromMenu() {
    if (RunState & eRunQuitRequested) return;
    RunState |= eRunQuitRequested;
    SetFadeCallback(QuitGameCallback, 1);
    StartFade(1, 1.0f);
}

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
    RunState |= eRunLevelEnd;
}

// The multiplayer program's game main: the front end's runs and the
// session's games between them. Only mpgame links it; the flow of one game
// (StartSystem, RunLoop, StopSystem) is the shared game_main.cpp.

#include "game/game_main.h"

#include "audio/audio_layer.h"
#include "core/host_log.h"
#include "core/settings_record.h"
#include "framework/camera_setup.h"
#include "framework/game_clock.h"
#include "framework/rw_utilities.h"
#include "game/game_hooks.h"
#include "game/platform_settings.h"
#include "god/god_database.h"
#include "input/controller_input.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rt2d_device.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_engine.h"
#include "shell/display_manager.h"
#include "shell/front_end.h"
#include "ui/exit_flags.h"

#include <cstdint>

namespace {

// File scope: the program's own cheat word (no host record: every cheat off).
std::uint32_t g_programCheatFlags = 0;

bool ExitWordSet() { return ExitToNetworkSetup || ExitToBootProgram || ExitFrontEndFailed; }

// The level the session names is the one to load: a map vote or the
// host's settings may have changed it since the last, on a client too.
void TakeSessionLevel(const cNetGameFlow& flow) {
    const int level = flow.levelToLoad();
    const char* name = level > 0 ? GetLevelName(level) : nullptr;
    if (!name || level == GetCurrentLevel()) return;
    SetCurrentLevel(level);
    HostLog("game: the session's next level is %s\n", name);
}

}  // namespace

bool GameMain() {
    InstallGameHooks();
    PlatformSettings& ps = GetPlatformSettings();
    if (ps.hostSettingsRecord) {
        ps.cheatFlags = reinterpret_cast<std::uint32_t*>(ps.hostSettingsRecord + 52);
        HostLog("Cheatflags Address %lx\n", static_cast<unsigned long>(ps.hostSettingsRecord + 52));
    } else {
        ps.cheatFlags = &g_programCheatFlags;
    }
    // What a start of the program would find, so that a program run again
    // in the same process begins as the first did.
    ExitToNetworkSetup = ExitToBootProgram = ExitFrontEndFailed = 0;
    FrontEndReset();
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
                continue;
            }
            TakeSessionLevel(flow);
            if (!PlayGame()) {
                // Starting the same level again would fail again without end.
                HostLog("game: the level did not load; back to the front end\n");
                session.disconnect();
            }
        }
    }
    ShutDown();
    return true;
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


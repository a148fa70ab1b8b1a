#include "demo_level_session.h"

#include "controller_state.h"

#include "core/settings_record.h"
#include "disctool/demo_card_files.h"
#include "framework/framework_clock.h"
#include "framework/level_load.h"
#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "game/engine_start.h"
#include "game/game_main.h"
#include "god/god_database.h"
#include "platform/kernel/clock_source.h"
#include "platform/rw/rp_random.h"
#include "render/fade.h"

#include <vector>

DemoLevelSession::DemoLevelSession(bool inlineLoading, const DemoLevelOptions& options, FilesEdit edit,
                                   BeforeSystem beforeSystem) {
    // The pads at rest: a stopped controller input keeps its last read, and
    // a held crouch would start the player crouched.
    ResetControllerState();
    // No fade's completion waits from an earlier session, as in a program
    // just started: a player who died there left his respawn on the fade out.
    SetFadeCallback(nullptr, 0);
    SetFadeCallback(nullptr, 1);
    // The level's files and the memory-card files beside them, as on the demo disc.
    std::vector<DemoLevelFile> files = BuildDemoLevel(options);
    AddDemoCardFiles(files);
    if (edit) edit(files);
    for (const DemoLevelFile& f : files)
        m_disc.Write(f.path, std::vector<unsigned char>(f.bytes.begin(), f.bytes.end()));
    ClockSourceSetMode(ClockMode::Virtual);
    ClockInterruptStart();
    // The random numbers start where the program's do (its --seed is 1 when
    // not given), so that two sessions of one test program play alike.
    RpRandomSeed(1);
    ProfileDefaults();
    SetCurrentLevel(1);
    LoaderSetInlineMode(inlineLoading);
    PlatformSettings& video = GetPlatformSettings();
    m_video = video;
    video.videoWidth = 512;
    video.videoHeight = 448;
    video.colourDepth = 32;
    video.videoModeFlags = 0x203;
    video.cameraRasterDepth = 32;
    CreateStartUpSemaphores();
    m_engineStarted = EngineStartup(512, 448, 32, 0x203);
    SetHostView(&kDemoView);
    if (m_engineStarted && beforeSystem) beforeSystem();
    m_systemStarted = StartSystem() == 1 && (RunState & eRunRunning) == eRunRunning;
}

DemoLevelSession::~DemoLevelSession() {
    StopSystem();
    SetHostView(nullptr);
    EngineShutdown();
    DeleteStartUpSemaphores();
    ClockInterruptStop();
    LoaderSetInlineMode(false);
    GetPlatformSettings() = m_video;
    PendingLoadSteps = 0;
    ResetControllerState();
}

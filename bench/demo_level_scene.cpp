/*
 * Writes the demo level to a temporary folder, makes that folder the disc and starts the game on
 * it in the calling process. The constructor puts hooks, file system, clock and video settings in
 * place before the engine starts, then runs the requested frames. Failing to write or start the
 * level leaves m_started false, so callers check Started() before measuring.
 */
#include "demo_level_scene.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "core/settings_record.h"
#include "disctool/demo_level.h"
#include "framework/framework_clock.h"
#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "game/engine_start.h"
#include "game/frame_tick.h"
#include "game/game_hooks.h"
#include "game/game_main.h"
#include "game/level_start.h"
#include "game/platform_hooks.h"
#include "game/platform_settings.h"
#include "game/program_variants.h"
#include "platform/disc/disc_root.h"
#include "platform/disc/rtfs.h"
#include "platform/kernel/clock_source.h"
#include "platform/rw/rw_file_functions.h"
#include "render/host_view.h"

DemoLevelScene::DemoLevelScene(const char* tag, int frames, const HostView* view, const DemoLevelOptions& options) {
    // The process id in the folder name keeps benchmarks running at the same time apart.
    m_root = (std::filesystem::temp_directory_path() / (std::string(tag) + "-" + std::to_string(::getpid()))).string();
    std::string error;
    if (!WriteDemoLevel(m_root, error, options)) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return;
    }
    // The multiplayer program's table and the game's hooks, as mpgame's
    // main and start-up install them.
    RegisterMultiPlayerVariants();
    InstallGameHooks();
    DiscSetRoot(m_root);
    // The engine's file functions read the disc folder, as the game's start sets them.
    RtFSManagerOpen(RTFS_MANAGER_DEFAULT_NUM_FS);
    m_fs = RtFSDiscFileSystemCreate(8, nullptr, 0, "dvd:", "dvd");
    RtFSManagerRegister(m_fs);
    RtFSManagerSetDefaultFileSystem(m_fs);
    RtFSManagerFillFileFunctions(RwOsGetFileInterface());
    ClockSourceSetMode(ClockMode::Virtual);
    ClockInterruptStart();
    ProfileDefaults();
    SetCurrentLevel(1);
    LoaderSetInlineMode(true);
    // The video mode, as the program's entry sets it.
    PlatformSettings& video = GetPlatformSettings();
    // These values are repeated as literals in the EngineStartup call, so change both together.
    video.videoWidth = 512;
    video.videoHeight = 448;
    video.colourDepth = 32;
    video.videoModeFlags = 0x203;
    video.cameraRasterDepth = 32;
    CreateStartUpSemaphores();
    if (!EngineStartup(512, 448, 32, 0x203) || StartSystem() != 1 || !(RunState & eRunRunning)) {
        std::fprintf(stderr, "bench: the demo level did not start\n");
        return;
    }
    // Set before the loop, so the warm-up frames already run under this view; m_view tells the
    // destructor to clear it.
    if (view) {
        SetHostView(view);
        m_view = true;
    }
    // `frames` counts passes, not ticks: when PlatformFrameBegin returns false the tick is
    // skipped, yet the loader is still polled.
    for (int frame = 0; frame < frames; ++frame) {
        if (PlatformFrameBegin()) {
            GameFrameTick();
            PlatformFrameEnd();
        }
        LoaderPoll(false);
    }
    m_started = true;
}

DemoLevelScene::~DemoLevelScene() {
    StopSystem();
    if (m_view) SetHostView(nullptr);
    EngineShutdown();
    DeleteStartUpSemaphores();
    ClockInterruptStop();
    // Null if the constructor returned before creating it.
    if (m_fs) {
        RtFSManagerUnregister(m_fs);
        RtFSFileSystemDestroy(m_fs);
    }
    RtFSManagerClose();
    // With an error code, a failed delete is ignored instead of throwing from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
}

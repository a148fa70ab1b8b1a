#include "game/save_flow_wiring.h"

#include "audio/audio_layer.h"
#include "core/host_log.h"
#include "core/settings_record.h"
#include "framework/level_camera.h"
#include "framework/level_end_hooks.h"
#include "framework/level_load.h"
#include "framework/run_state.h"
#include "game/game_main.h"
#include "game/platform_hooks.h"
#include "render/frame_renderer.h"
#include "shell/display_manager.h"
#include "shell/mc_screens.h"
#include "shell/menus.h"
#include "shell/save_manager.h"

#include <cstddef>
#include <cstdint>

namespace {

// The save's work memory: the icon is read into its first part, the texts
// of the card pages are loaded after it.
constexpr std::size_t kIconWorkBytes = 51200;

std::uint8_t* g_work = nullptr;
std::size_t g_workSize = 0;

void LendSaveMemory(std::uint8_t* block, std::size_t size) {
    g_work = size > 0 ? block : nullptr;
    g_workSize = g_work ? size : 0;
    MC_LendIconBuffer(g_work, static_cast<int>(g_workSize < kIconWorkBytes ? g_workSize : kIconWorkBytes));
}

// The card pages' texts go behind the icon in the lent memory; a block too
// small for them leaves them to a block of the menus' own.
void LoadPageTexts() {
    if (g_work && g_workSize > kIconWorkBytes && MenuLoadTextBank(g_work + kIconWorkBytes, g_workSize - kIconWorkBytes))
        return;
    HostLog("memory card: the card pages' texts do not fit in the lent %zu bytes; the menus hold them\n", g_workSize);
    if (!MenuLoadTextBank(nullptr, 0)) HostLog("memory card: the card pages' texts did not load\n");
}

void RunSaveFlow() {
    LoadPageTexts();
    const SettingsRecord* record = GetSettingsRecord();
    int out[2] = {1, 0};
    MC_SaveFlow(out, GetLevelCamera(), &FlowMemoryCard(), record ? record->saveSlot : 0, nullptr, nullptr);
    HostLog("memory card: %s\n", out[0] == eMcSaved ? "the progress was saved" : "the game goes on without saving");
    MenuReleaseTextBank();
}

}  // namespace

void InstallSaveFlowWiring() {
    LevelEndHooks level = GetLevelEndHooks();
    level.pauseSound = AudioPauseBegin;
    // Shown as the frame renderer shows it; the level's textures go with
    // the level anyway, so the cache is left alone.
    level.showPictureTwice = [](RwCamera* camera) {
        if (camera) FlushScreen(camera, 1);
    };
    level.lendSaveMemory = LendSaveMemory;
    level.saveFlow = RunSaveFlow;
    level.printText = [](const char* text, float x, float y) {
        const RwV2d at{x, y};
        DisplayManager::Get().PrintText(text, &at, nullptr, -1.0f, -1.0f, -1.0f);
    };
    SetLevelEndHooks(level);
    McScreenServices screens = GetMcScreenServices();
    screens.beginFrame = [] { PlatformFrameBegin(); };
    screens.endFrame = PlatformFrameEnd;
    screens.quitRequested = [] { return (RunState & eRunQuit) != 0; };
    screens.saveWarning = DrawSaveWarning;
    SetMcScreenServices(screens);
}

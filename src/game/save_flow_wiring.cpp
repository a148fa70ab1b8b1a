#include "game/save_flow_wiring.h"

#include "core/host_log.h"
#include "core/settings_record.h"
#include "framework/level_camera.h"
#include "framework/level_end_hooks.h"
#include "framework/run_state.h"
#include "game/game_main.h"
#include "game/platform_hooks.h"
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

void RunSaveFlow() {
    const bool lent = g_work && g_workSize > kIconWorkBytes;
    // A block too small for the texts leaves them to a block of the menus' own.
    if (!(lent && MenuLoadTextBank(g_work + kIconWorkBytes, g_workSize - kIconWorkBytes)) &&
        !MenuLoadTextBank(nullptr, 0))
        HostLog("memory card: the card pages' texts did not load\n");
    const SettingsRecord* record = GetSettingsRecord();
    int out[2] = {1, 0};
    MC_SaveFlow(out, GetLevelCamera(), &FlowMemoryCard(), record ? record->saveSlot : 0, nullptr, nullptr);
    HostLog("memory card: %s\n", out[0] == eMcSaved ? "the progress was saved" : "the game goes on without saving");
    MenuReleaseTextBank();
}

}  // namespace

void InstallSaveFlowWiring() {
    LevelEndHooks level = GetLevelEndHooks();
    level.lendSaveMemory = LendSaveMemory;
    level.saveFlow = RunSaveFlow;
    SetLevelEndHooks(level);
    McScreenServices screens = GetMcScreenServices();
    screens.beginFrame = [] { PlatformFrameBegin(); };
    screens.endFrame = PlatformFrameEnd;
    screens.quitRequested = [] { return (RunState & eRunQuit) != 0; };
    SetMcScreenServices(screens);
}

#include "game/menu_wiring.h"

#include "framework/framework_hooks.h"
#include "framework/level_sections.h"
#include "framework/run_state.h"
#include "game/game_main.h"
#include "game/platform_hooks.h"
#include "render/renderer_hooks.h"
#include "shell/menus.h"
#include "shell/movies.h"

namespace {

bool LevelWorldMemory(std::uintptr_t* start, std::uintptr_t* end, std::int64_t* used) {
    std::uint8_t* base = nullptr;
    std::uint64_t size = 0;
    // The section slots' memory only: a movie plays once the sections are
    // released, while the bank areas and the level dictionary before them
    // still hold the loaded banks' models and the level's textures.
    if (!LevelSectionSlotMemory(&base, &size)) return false;
    *start = reinterpret_cast<std::uintptr_t>(base);
    *end = *start + static_cast<std::uintptr_t>(size);
    *used = 0;
    return true;
}

}  // namespace

void InstallMenuWiring() {
    GetRendererHooks().renderMenus = MenuRender;
    MenuServices menus = GetMenuServices();
    menus.requestLevelQuit = RequestLevelQuitFromMenu;
    SetMenuServices(menus);
    MovieServices movies = GetMovieServices();
    movies.worldMemory = LevelWorldMemory;
    movies.endFrame = [] {
        PlatformFrameBegin();
        PlatformFrameEnd();
    };
    movies.quitRequested = [] { return (RunState & eRunQuit) != 0; };
    SetMovieServices(movies);
    FrameworkHooks framework = GetFrameworkHooks();
    framework.bindMenuTexts = MenuBindTexts;
    SetFrameworkHooks(framework);
}

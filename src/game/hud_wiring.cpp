#include "game/hud_wiring.h"

#include "render/renderer_hooks.h"
#include "shell/display_manager.h"

void InstallHudWiring() {
    GetRendererHooks().renderDisplayManager = [] { DisplayManager::Get().Render(); };
}

#include "game/hud_wiring.h"

#include "levelobjects/level/level_shell.h"
#include "render/renderer_hooks.h"
#include "script/natives/services/native_services.h"
#include "shell/display_level_shell.h"
#include "shell/display_manager.h"
#include "shell/text_manager.h"

void InstallHudWiring() {
    GetRendererHooks().renderDisplayManager = [] { DisplayManager::Get().Render(); };
    ScriptNativeServices natives = GetScriptNativeServices();
    natives.addConsoleMessage = textmanager::AddMessage;
    SetScriptNativeServices(natives);
    // The shell configuration objects reach the HUD, the display manager's
    // settings and the console.
    SetLevelShell(&GameLevelShell());
}

#include "game/hud_wiring.h"

#include "render/renderer_hooks.h"
#include "script/natives/native_services.h"
#include "shell/display_manager.h"
#include "shell/text_manager.h"

void InstallHudWiring() {
    GetRendererHooks().renderDisplayManager = [] { DisplayManager::Get().Render(); };
    ScriptNativeServices natives = GetScriptNativeServices();
    natives.addConsoleMessage = textmanager::AddMessage;
    SetScriptNativeServices(natives);
}

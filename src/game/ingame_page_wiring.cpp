/*
 * Hooks the in-game pages to their maker, the pause request and the controller notice, and
 * refreshes the page stack after a level load if one exists.
 */
#include "game/ingame_page_wiring.h"

#include "game/pause_update.h"
#include "shell/ingame_menus.h"
#include "shell/menus.h"
#include "ui/ingame/ingame_page_services.h"
#include "ui/ingame/ingame_pages.h"
#include "ui/ingame_page_stack.h"

void InstallIngamePageWiring() {
    SetIngamePageMaker(&IngamePages());
    IngamePageServices& services = GetIngamePageServices();
    services.setPauseRequest = SetPauseRequest;
    services.controllerNotice = [](bool connected) {
        // Checking the open state first makes repeated notices harmless: the page is neither
        // opened twice nor closed when absent.
        const bool open = IsMenuPageOpen(kMenuKeyNoController);
        if (!connected && !open) MenuOpenPage(kMenuKeyNoController, nullptr);
        if (connected && open) MenuClosePage(kMenuKeyNoController, 1);
    };
}

void IngamePagesLevelLoaded() {
    if (cIngamePageStack* stack = cIngamePageStack::get()) stack->refreshPages();
}

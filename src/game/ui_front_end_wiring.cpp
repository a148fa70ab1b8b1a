#include "game/ui_front_end_wiring.h"

#include "game/iop_modules.h"
#include "game/platform_hooks.h"
#include "shell/front_end.h"
#include "shell/save_manager.h"
#include "shell/mc_pages.h"
#include "shell/menus.h"
#include "multiplayer/net_menu_services.h"
#include "ui/ingame_page_stack.h"
#include "ui/online/net_menu_calls.h"
#include "ui/online/net_settings.h"
#include "ui/ui_front_end_services.h"

namespace {

// A card that is there (changed since the last look included) is usable.
int CardState(int check) { return check == 0 || check == -2 ? 0 : -1; }

}  // namespace

void InstallUiFrontEndWiring() {
    UiFrontEndServices& services = GetUiFrontEndServices();
    services.frameBegin = [] { PlatformFrameBegin(); };
    services.frameEnd = PlatformFrameEnd;
    services.controllerNotice = [](bool connected) {
        if (connected) {
            if (IsMenuPageOpen(kMcPageNoController)) MenuClosePage(kMcPageNoController, 1);
            return false;
        }
        if (!IsMenuPageOpen(kMcPageNoController)) MenuOpenPage(kMcPageNoController, nullptr);
        MenuUpdate();
        return true;
    };
    services.selectCard = [](int port) {
        SaveCard& card = FrontEndMemoryCard();
        MC_Stop(&card);
        MC_Start(&card, port, 0);
        return CardState(MC_CheckCard(&card));
    };
    services.checkCard = [] { return CardState(MC_CheckCard(&FrontEndMemoryCard())); };
    services.setModuleFolder = SetModuleFolder;

    // The session's and the flow's overlays go through the menus' interface.
    NetMenuServices& menus = GetNetMenuServices();
    menus.showScoreboard = ShowNetOverlayScoreboard;
    menus.showEndRound = ShowNetOverlayEndRound;
    menus.showEndGame = ShowNetOverlayEndGame;
    menus.showKicked = ShowNetOverlayKicked;
    // The spawn's weapon and team pages confirm the choice, which closes them.
    menus.showWeaponSelect = ShowNetOverlayWeaponSelect;
    menus.showTeamSelect = ShowNetOverlayTeamSelect;
    menus.hideOverlay = HideNetOverlay;
    menus.queryOverlay = QueryNetOverlay;
    menus.showError = ShowNetErrorMessage;
    // The in-game pages show a network error kept while a level loaded.
    cIngamePageStack::setFrameHook(ShowPendingNetError);
}

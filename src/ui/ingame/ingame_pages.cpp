/*
 * Makes the pages that the in-game menus show, picked by sub-page index or overlay slot. A request
 * goes first to the page classes named here, then to the choice-page makers, and last to a plain
 * page loaded from the layout tables. The tables are constant, and the lookups over them answer
 * null outside their range, which ends as a null page. Pages come from new and are handed over
 * raw, so the caller has to own them, as the pause menu does with its sub-pages.
 */
#include "ui/ingame/ingame_pages.h"

#include "multiplayer/net_game_flow.h"
#include "ui/ingame/cancel_warning_screen.h"
#include "ui/ingame/choice_pages.h"
#include "ui/ingame/confirm_pages.h"
#include "ui/ingame/current_vote_pages.h"
#include "ui/ingame/ingame_sub_page.h"
#include "ui/ingame/online_settings_page.h"
#include "ui/ingame/pause_menu_page.h"
#include "ui/ingame/pause_option_pages.h"

namespace {

// Indexed by sub-page number, so the order must agree with the case numbers in makeSubPage and
// with the numbers the pause menu passes: 2 is the team page, 13 the game settings, 20 the debug
// page.
constexpr const char* kSubPageLayouts[kPauseSubPages] = {
    "PauseMenu.layout",         "weaponselect.layout",     "TeamSelect.layout",
    "Defect.layout",            "HostOptions.layout",      "CurrentVotePlayer.layout",
    "CurrentVoteMap.layout",    "CurrentVoteGame.layout",  "VoteOptions.layout",
    "VotePlayer.layout",        "VoteMap.layout",          "VoteGame.layout",
    "VoteConfirm.layout",       "GameSettings.layout",     "QuitGame.layout",
    "NextRound.layout",         "OnlineSettings.layout",   "KickPlayer.layout",
    "UseNow.layout",            "PleaseInsertController.layout", "DebugMenu.layout",
};

struct OverlayLayouts {
    const char* death;
    const char* team;
};

// Rows stand in slot order. A slot whose layout does not depend on the game type names the same
// file twice, so the lookup needs no special case for it.
constexpr OverlayLayouts kOverlayLayouts[kOverlaySlots] = {
    {"ScoreBoardDeath.layout", "ScoreBoardTeam.layout"},
    {"EndRoundScoreBoardDeath.layout", "EndRoundScoreBoardTeam.layout"},
    {"EndGameScoreBoardDeath.layout", "EndGameScoreBoardTeam.layout"},
    {"KickedScoreBoardDeath.layout", "KickedScoreBoardTeam.layout"},
    {"QuitScoreBoardDeath.layout", "QuitScoreBoardTeam.layout"},
    {"DisconnectScoreBoardDeath.layout", "DisconnectScoreBoardTeam.layout"},
    {"initialweaponselect.layout", "initialweaponselect.layout"},
    {"InitialTeamSelect.layout", "InitialTeamSelect.layout"},
    {"ErrorScreen.layout", "ErrorScreen.layout"},
    {"CancelWarningScreen.layout", "CancelWarningScreen.layout"},
};

constexpr int kDeathmatch = 1;

}  // namespace

const char* PauseSubPageLayout(int index) { return index >= 0 && index < kPauseSubPages ? kSubPageLayouts[index] : nullptr; }

// Slot 1 with game type 1 gives EndRoundScoreBoardDeath.layout; the same slot with type 2, 4 or 8
// gives EndRoundScoreBoardTeam.layout.
const char* OverlayLayout(int slot, int gameType) {
    if (slot < 0 || slot >= kOverlaySlots) return nullptr;
    return gameType == kDeathmatch ? kOverlayLayouts[slot].death : kOverlayLayouts[slot].team;
}

const char* OverlaySecondLayout(int slot, bool host) {
    switch (slot) {
        case kOverlayEndRound:
            return host ? "HostEndRoundOptions.layout" : "ScoreBoardQuitOption.layout";
        case kOverlayEndGame:
            return host ? "HostEndGameOptions.layout" : "ScoreBoardContinueOption.layout";
        case kOverlayKicked:
        case kOverlayQuit:
        case kOverlayDisconnect:
            return "ScoreBoardContinueOption.layout";
        default:
            return nullptr;
    }
}

// The page receives this maker and calls makeSubPage from its constructor, so this one call makes
// the whole menu.
cIngameSubPage* cIngamePages::makePausePage() { return new cPauseMenuPage(kSubPageLayouts[0], this); }

cIngameSubPage* cIngamePages::makeSubPage(int index, cIngameSubPage* pauseMenu) {
    switch (index) {
        case 3: return new cDefectPage(pauseMenu);
        case 4: return new cHostOptionsPage(pauseMenu);
        case 5: return new cCurrentVotePlayerPage(pauseMenu);
        case 6: return new cCurrentVoteMapPage(pauseMenu);
        case 7: return new cCurrentVoteGamePage(pauseMenu);
        case 13: return new cGameSettingsPage(pauseMenu);
        case 14: return new cQuitGamePage(pauseMenu);
        case 15: return new cNextRoundPage(pauseMenu);
        case 16: return new cOnlineSettingsNowPage(pauseMenu);
        case 18: return new cUseNowPage(pauseMenu);
        case 20: return new cDebugPage(pauseMenu);
        default: break;
    }
    // Index 0 is refused because it is the pause menu itself, which makePausePage makes.
    if (index < 1 || index >= kPauseSubPages) return nullptr;
    // A null answer means the index is not a choice page, and the plain page below takes over.
    if (cIngameSubPage* page = MakeChoiceSubPage(index, pauseMenu)) return page;
    // Sub-page 19 is a plain page.
    return new cIngameSubPage(kSubPageLayouts[index], pauseMenu);
}

// The warning slot is tested first, as its page needs none of the arguments. A plain overlay gets
// no pause menu, so its Back does nothing. A slot outside the table gives null.
cIngameSubPage* cIngamePages::makeOverlay(int slot, cIngameSubPage* pausePage, int gameType, bool host) {
    if (slot == kOverlayWarning) return new cCancelWarningScreen();
    if (cIngameSubPage* page = MakeChoiceOverlay(slot, pausePage, gameType, host)) return page;
    const char* layout = OverlayLayout(slot, gameType);
    return layout ? new cIngameSubPage(layout, nullptr) : nullptr;
}

// Read from the game flow on each call and not kept, so the answer follows the settings in force.
int cIngamePages::levelGameType() { return GetNetGameFlow().settings().gameType; }

bool cIngamePages::levelHost() { return IsHost(); }

cIngamePages& IngamePages() {
    // File scope: one maker for the program's life.
    static cIngamePages pages;
    return pages;
}

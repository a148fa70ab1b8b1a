/*
 * Turns a pause-menu index or an overlay slot into a newly built page. The two numberings are
 * separate: the weapon page is sub-page 1 but overlay 6, and it is built differently for each. An
 * unlisted number gives null, which callers must expect.
 */
#include "ui/ingame/choice_pages.h"

#include "ui/ingame/error_screen_page.h"
#include "ui/ingame/ingame_pages.h"
#include "ui/ingame/initial_team_select_page.h"
#include "ui/ingame/player_choice_page.h"
#include "ui/ingame/score_overlay_page.h"
#include "ui/ingame/vote_confirm_page.h"
#include "ui/ingame/vote_options_page.h"
#include "ui/ingame/vote_subject_page.h"
#include "ui/ingame/weapon_select_page.h"

cIngameSubPage* MakeChoiceSubPage(int index, cIngameSubPage* pauseMenu) {
    switch (index) {
        case 1: return new cWeaponSelectPage(false, pauseMenu);
        case 2: return new cTeamSelectPage("TeamSelect.layout", pauseMenu);
        case 8: return new cVoteOptionsPage(pauseMenu);
        case 9: return new cVotePlayerPage(pauseMenu);
        case 10: return new cVoteMapPage(pauseMenu);
        case 11: return new cVoteGamePage(pauseMenu);
        case 12: return new cVoteConfirmPage(pauseMenu);
        case 17: return new cKickPlayerPage(pauseMenu);
        default: return nullptr;
    }
}

// Only the score overlays use pausePage, gameType and host; the other slots ignore them.
cIngameSubPage* MakeChoiceOverlay(int slot, cIngameSubPage* pausePage, int gameType, bool host) {
    switch (slot) {
        case kOverlayScoreboard:
        case kOverlayEndRound:
        case kOverlayEndGame:
        case kOverlayKicked:
        case kOverlayQuit:
        case kOverlayDisconnect:
            // The first argument is 0 for the scoreboard, 1 for the end of a round and 2 for the
            // remaining four slots, so kOverlayQuit gives 2.
            return new cScoreOverlayPage(slot == kOverlayScoreboard ? 0 : slot == kOverlayEndRound ? 1 : 2,
                                         OverlayLayout(slot, gameType), OverlaySecondLayout(slot, host), pausePage);
        // The overlay form gets no pause menu, which is also what cCancelWarningScreen checks
        // before it restores a covered choice.
        case kOverlayWeaponSelect: return new cWeaponSelectPage(true, nullptr);
        case kOverlayTeamSelect: return new cInitialTeamSelectPage();
        case kOverlayError: return new cErrorScreenPage();
        default: return nullptr;
    }
}

/*
 * Leads from each vote button to the pause sub-page that picks its subject, with an enabling test
 * on the player button.
 */
#include "ui/ingame/vote_options_page.h"

#include "multiplayer/net_game_flow.h"
#include "ui/ingame/vote_texts.h"
#include "ui/online/net_settings.h"

cVoteOptionsPage::cVoteOptionsPage(cIngameSubPage* pauseMenu)
    : cIngameSubPage("VoteOptions.layout", pauseMenu),
      m_player(this, &cVoteOptionsPage::player, &cVoteOptionsPage::playerEnabled),
      m_map(this, &cVoteOptionsPage::map),
      m_game(this, &cVoteOptionsPage::game) {
    bind("player", &m_player);
    bind("map", &m_map);
    bind("game", &m_game);
}

int cVoteOptionsPage::playerEnabled() { return PlayerVoteAllowed(GetConnectedPlayerCount(), IsHost()) ? 1 : 0; }

// The 8 is this page's own sub-page number; without a pause menu nothing opens and the result is
// 0.
int cVoteOptionsPage::showFromHere(int index) {
    if (!pauseMenu()) return 0;
    pauseMenu()->showSubPage(index, 8);
    return 1;
}

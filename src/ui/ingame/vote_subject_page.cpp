/*
 * Offers a list of maps and a list of game types, each on its own page, and turns the current
 * entry into a vote call. Confirming goes back to the main page whether or not a vote was called.
 */
#include "ui/ingame/vote_subject_page.h"

#include "multiplayer/rules/net_vote_state.h"

namespace {

void BackToMain(cIngameSubPage* pauseMenu) {
    if (pauseMenu) pauseMenu->showSubPage(0, 0);
}

}  // namespace

cVoteMapPage::cVoteMapPage(cIngameSubPage* pauseMenu)
    : cIngameSubPage("VoteMap.layout", pauseMenu),
      m_changed(this, &cVoteMapPage::changed),
      m_maps(0, &m_changed),
      m_confirm(this, &cVoteMapPage::confirm) {
    bind("Level", &m_maps);
    bind("confirm", &m_confirm);
}

void cVoteMapPage::show() {
    // The map table is made at session start, which may come after the page.
    m_maps.fill();
    baseShow();
}

int cVoteMapPage::confirm() {
    // A negative index means no map is current, so no vote is called.
    if (m_maps.currentIndex() >= 0) CallVote(0, m_maps.currentIndex());
    BackToMain(pauseMenu());
    return 1;
}

cVoteGamePage::cVoteGamePage(cIngameSubPage* pauseMenu)
    : cIngameSubPage("VoteGame.layout", pauseMenu),
      m_changed(this, &cVoteGamePage::changed),
      m_types(0, &m_changed),
      m_confirm(this, &cVoteGamePage::confirm) {
    bind("MapType", &m_types);
    bind("confirm", &m_confirm);
}

int cVoteGamePage::confirm() {
    // 1 is the game-type kind, as cVoteConfirmPage::ApplyVote() reads it.
    if (m_types.hasCurrent()) CallVote(1, m_types.currentKey());
    BackToMain(pauseMenu());
    return 1;
}

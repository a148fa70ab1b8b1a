/*
 * Lets the player pick another player from a list and confirm the choice before a vote or a kick
 * is sent. The base class fills the list from a bit mask of choosable players and pushes the
 * question onto the proxy widget layer, while the derived pages decide what yes and no do. The
 * mask can change while the question is up, so yes checks the selected player again before acting.
 */
#include "ui/ingame/player_choice_page.h"

#include "multiplayer/rules/net_vote_state.h"
#include "ui/ingame/vote_texts.h"
#include "ui/online/net_menu_calls.h"
#include "ui/online/net_settings.h"
#include "ui/ui_proxy_widget.h"

cPlayerChoicePage::cPlayerChoicePage(const char* layout, const char* confirmLayout, const char* confirmText,
                                     cIngameSubPage* pauseMenu)
    : cIngameSubPage(layout, pauseMenu),
      m_players(this),
      m_confirm(confirmLayout, nullptr, 0),
      m_yes(this, &cPlayerChoicePage::yesAction),
      m_no(this, &cPlayerChoicePage::noAction) {
    bind("PlayerList", &m_players);
    m_confirm.bind(confirmText, &m_confirmText);
    m_confirm.bind("Yes", &m_yes);
    m_confirm.bind("No", &m_no);
}

// The layer may still hold a pointer to m_confirm, so it is taken off before the member is
// destroyed.
cPlayerChoicePage::~cPlayerChoicePage() { closeConfirm(); }

void cPlayerChoicePage::onBuilt() { BuildPageDuringLoad(&m_confirm); }

// The test for -1, meaning no selection, comes first because shifting by a negative count is
// undefined. With mask 6 (players 1 and 2), player 2 passes and player 3 does not.
bool cPlayerChoicePage::StillThere(int player) {
    return player >= 0 && (ChoosablePlayersMask(GetOtherPlayersMask()) >> player & 1) != 0;
}

bool cPlayerChoicePage::confirmShown() const {
    const cUiProxyWidget* layer = GetUiProxyWidget();
    return layer && layer->contains(&m_confirm);
}

void cPlayerChoicePage::closeConfirm() {
    // A shown question also proves that the layer exists, so the next line needs no null test.
    if (!confirmShown()) return;
    GetUiProxyWidget()->remove(&m_confirm);
    m_confirm.hide();
}

// Remembers the very mask it fills from, so the vote page's update rebuilds once per change and
// not on every frame.
void cPlayerChoicePage::buildList() {
    m_listed = ChoosablePlayersMask(GetOtherPlayersMask());
    m_players.fill(m_listed);
    if (m_players.count() == 0) back();
}

void cPlayerChoicePage::show() {
    baseShow();
    buildList();
}

void cPlayerChoicePage::hide() {
    closeConfirm();
    baseHide();
}

// The index is not kept, as yes() reads the selection again. If the question is already up only
// its text changes, and it is not pushed twice.
void cPlayerChoicePage::onPlayerChosen(int, const std::string& name) {
    m_confirmText.setText(name);
    cUiProxyWidget* layer = GetUiProxyWidget();
    if (!layer || confirmShown()) return;
    layer->push(&m_confirm);
    m_confirm.show();
}

cVotePlayerPage::cVotePlayerPage(cIngameSubPage* pauseMenu)
    : cPlayerChoicePage("VotePlayer.layout", "VotePlayerConfirm.layout", "VotePlayerConfirm", pauseMenu) {}

int cVotePlayerPage::yes() {
    const int player = players().selectedPlayer();
    if (!StillThere(player)) {
        buildList();
        return 1;
    }
    CallVote(2, player);
    closeConfirm();
    if (pauseMenu()) pauseMenu()->showSubPage(0, 0);
    return 1;
}

int cVotePlayerPage::no() {
    closeConfirm();
    back();
    return 1;
}

void cVotePlayerPage::update(float seconds) {
    cPlayerChoicePage::update(seconds);
    if (isShown() && ChoosablePlayersMask(GetOtherPlayersMask()) != listedMask()) buildList();
}

cKickPlayerPage::cKickPlayerPage(cIngameSubPage* pauseMenu)
    : cPlayerChoicePage("KickPlayer.layout", "KickPlayerConfirm.layout", "KickPlayerConfirm", pauseMenu) {}

int cKickPlayerPage::yes() {
    // Closed before the check, so the question is gone whether the kick goes ahead or the list is
    // made again.
    closeConfirm();
    const int player = players().selectedPlayer();
    if (!StillThere(player)) {
        buildList();
        return 1;
    }
    KickPlayer(player);
    back();
    return 1;
}

// Unlike the vote page, this one stays on the list so that another player can be picked.
int cKickPlayerPage::no() {
    closeConfirm();
    return 1;
}

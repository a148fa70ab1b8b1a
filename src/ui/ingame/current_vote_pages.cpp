/*
 * Shows the running vote and sends the local player's answer. The base page fetches its text from
 * the derived class's voteText() at each show, and each derived page accepts one vote kind: 0 for
 * map, 1 for game type, 2 for kicking a player.
 */
#include "ui/ingame/current_vote_pages.h"

#include "core/loc_text.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/rules/net_vote_state.h"
#include "ui/ingame/pause_menu_page.h"
#include "ui/online/net_settings.h"

namespace {

const cNetVoteState& Vote() { return GetNetGameSession().vote(); }

// With a pause menu, the menu casts the vote and leaves the page; without one, the vote is cast
// directly and the page stays.
int Answer(cIngameSubPage* page, bool yes) {
    if (auto* menu = dynamic_cast<cPauseMenuPage*>(page->pauseMenu())) {
        menu->castVoteAndReturn(yes);
    } else {
        CastVote(yes);
    }
    return 0;
}

}  // namespace

cCurrentVotePage::cCurrentVotePage(const char* layoutName, cIngameSubPage* pauseMenu)
    : cIngameSubPage(layoutName, pauseMenu), m_yes(this, &cCurrentVotePage::yes), m_no(this, &cCurrentVotePage::no) {
    bind("VoteText", &m_text);
    bind("yes", &m_yes);
    bind("no", &m_no);
}

void cCurrentVotePage::show() {
    cIngameSubPage::show();
    m_text.setText(voteText());
}

int cCurrentVotePage::voteYes() { return Answer(this, true); }
int cCurrentVotePage::voteNo() { return Answer(this, false); }

std::string cCurrentVoteGamePage::voteText() {
    if (Vote().kind() != 1) return "";
    const char* name = GetGameTypeNameOfSetting(Vote().target());
    // An unknown game type gives a null name, which is replaced by an empty string before the
    // lookup.
    return LocText("Vote game type") + LocText(name ? name : "");
}

std::string cCurrentVoteMapPage::voteText() {
    if (Vote().kind() != 0) return "";
    return LocText("Vote next map") + LocText(GetMapName(Vote().target()).c_str());
}

std::string cCurrentVotePlayerPage::voteText() {
    if (Vote().kind() != 2) return "";
    const char* name = GetPlayerNameByIndex(Vote().target());
    // The name is an argument, never a pattern.
    return LocTextFormat1("VOTE_KICK_PLAYER%1", name ? name : "");
}

/*
 * Shows the host the last vote's result and carries it out on yes. voteText() reads the session's
 * vote and keeps its kind and target, which voteYes() and ok() use later. A kick is applied at
 * once; other kinds first push m_startRound, whose ok applies the vote and whose cancel returns to
 * this page with the result kept.
 */
#include "ui/ingame/vote_confirm_page.h"

#include "core/host_log.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/rules/net_vote_state.h"
#include "ui/ingame/vote_texts.h"
#include "ui/online/net_menu_calls.h"
#include "ui/online/net_settings.h"
#include "ui/ui_proxy_widget.h"

cVoteConfirmPage::cVoteConfirmPage(cIngameSubPage* pauseMenu)
    : cCurrentVotePage("VoteConfirm.layout", pauseMenu),
      m_startRound("WillStartRound.layout", nullptr, 0),
      m_ok(this, &cVoteConfirmPage::ok),
      m_cancel(this, &cVoteConfirmPage::cancel) {
    m_startRound.bind("ok", &m_ok);
    m_startRound.bind("cancel", &m_cancel);
}

// m_startRound is a member, so the layer must let go of it before it is destroyed.
cVoteConfirmPage::~cVoteConfirmPage() { closeStartRound(); }

void cVoteConfirmPage::onBuilt() { BuildPageDuringLoad(&m_startRound); }

std::string cVoteConfirmPage::voteText() {
    const cNetVoteState& vote = GetNetGameSession().vote();
    // Kept so that yes applies the vote the host has read, even after ClearVoteResult().
    m_shownKind = vote.lastKind();
    m_shownTarget = vote.lastTarget();
    return VoteResultText(m_shownKind, vote.lastCallerName(), VoteSubjectText(m_shownKind, m_shownTarget),
                          vote.lastFor(), vote.lastAgainst());
}

void cVoteConfirmPage::hide() {
    closeStartRound();
    cCurrentVotePage::hide();
}

bool cVoteConfirmPage::startRoundShown() const {
    const cUiProxyWidget* layer = GetUiProxyWidget();
    return layer && layer->contains(&m_startRound);
}

void cVoteConfirmPage::closeStartRound() {
    if (!startRoundShown()) return;
    GetUiProxyWidget()->remove(&m_startRound);
    m_startRound.hide();
}

void cVoteConfirmPage::backToMain() {
    if (pauseMenu()) pauseMenu()->showSubPage(0, 0);
}

int cVoteConfirmPage::voteYes() {
    if (m_shownKind != 2) {
        // A second yes while the question is up does not push the page twice.
        if (cUiProxyWidget* layer = GetUiProxyWidget(); layer && !startRoundShown()) {
            layer->push(&m_startRound);
            m_startRound.show();
            HostLog("menus: the vote's change asks %s\n", m_startRound.fileName().c_str());
        }
        return 1;
    }
    backToMain();
    ClearVoteResult();
    ApplyVote(m_shownKind, m_shownTarget);
    return 1;
}

int cVoteConfirmPage::voteNo() {
    ClearVoteResult();
    backToMain();
    return 1;
}

int cVoteConfirmPage::ok() {
    closeStartRound();
    backToMain();
    ClearVoteResult();
    ApplyVote(m_shownKind, m_shownTarget);
    return 1;
}

int cVoteConfirmPage::cancel() {
    closeStartRound();
    return 1;
}

void cVoteConfirmPage::ApplyVote(int kind, int target) {
    switch (kind) {
        case 0:
            HostLog("menus: the vote's map %d (%s) is the next round's\n", target, GetMapName(target).c_str());
            // The flow's settings are copied in first and applied back after one value is changed,
            // so the others carry over.
            CopyFlowSettings();
            SetSettingsMapIndex(target);
            ApplySettingsToFlow(true);
            break;
        case 1:
            HostLog("menus: the vote's game type %d is the next round's\n", target);
            CopyFlowSettings();
            GetNetSettings().gameType = target;
            ApplySettingsToFlow(true);
            break;
        case 2: KickPlayer(target); break;
        // A kind outside 0 to 2, such as the initial -1, changes nothing.
        default: break;
    }
}

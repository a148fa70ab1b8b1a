#pragma once
// The host's page for a vote that passed (pause sub-page 12): who called
// it on what, and the counts; "yes" applies it (a map or game-type change
// asks first, as it ends the round), "no" drops it.

#include "ui/ingame/current_vote_pages.h"
#include "ui/online/online_page.h"

class cVoteConfirmPage : public cCurrentVotePage {
public:
    explicit cVoteConfirmPage(cIngameSubPage* pauseMenu);
    ~cVoteConfirmPage() override;

    void hide() override;
    void onBuilt() override;

    // The passed vote's line and counts; remembers its kind and target.
    std::string voteText() override;
    int voteYes() override;
    int voteNo() override;
    int ok();
    int cancel();

    int shownKind() const { return m_shownKind; }
    cOnlinePage& startRoundPage() { return m_startRound; }
    bool startRoundShown() const;

    // A passed vote's change: the next map, the game type, or the kick.
    static void ApplyVote(int kind, int target);

private:
    void closeStartRound();
    void backToMain();

    cOnlinePage m_startRound;
    cUiCallback1<cVoteConfirmPage> m_ok;
    cUiCallback1<cVoteConfirmPage> m_cancel;
    int m_shownKind = -1;
    int m_shownTarget = 0;
};

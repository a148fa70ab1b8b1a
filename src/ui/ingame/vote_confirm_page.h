#pragma once
// The host's page for a vote that passed (pause sub-page 12): who called
// it on what, and the counts; "yes" applies it (a map or game-type change
// asks first, as it ends the round), "no" drops it.

#include "ui/ingame/ingame_sub_page.h"
#include "ui/online/online_page.h"
#include "ui/ui_text_source.h"

class cVoteConfirmPage : public cIngameSubPage {
public:
    explicit cVoteConfirmPage(cIngameSubPage* pauseMenu);
    ~cVoteConfirmPage() override;

    void show() override;
    void hide() override;
    void onBuilt() override;

    // The passed vote's line and counts; remembers its kind and target.
    std::string voteText();
    int voteYes();
    int voteNo();
    int ok();
    int cancel();

    int shownKind() const { return m_shownKind; }
    const cUiTextSource& text() const { return m_text; }
    cOnlinePage& startRoundPage() { return m_startRound; }
    bool startRoundShown() const;

    // A passed vote's change: the next map, the game type, or the kick.
    static void ApplyVote(int kind, int target);

private:
    void closeStartRound();
    void backToMain();

    cUiTextSource m_text;
    cUiCallback1<cVoteConfirmPage> m_yes;
    cUiCallback1<cVoteConfirmPage> m_no;
    cOnlinePage m_startRound;
    cUiCallback1<cVoteConfirmPage> m_ok;
    cUiCallback1<cVoteConfirmPage> m_cancel;
    int m_shownKind = -1;
    int m_shownTarget = 0;
};

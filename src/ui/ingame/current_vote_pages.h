#pragma once
// The pause menu's pages on which a player answers the running vote: one
// for each kind (map, game type, kick), each naming the vote when shown.

#include <string>

#include "ui/ingame/ingame_sub_page.h"
#include "ui/ui_text_source.h"

class cCurrentVotePage : public cIngameSubPage {
public:
    cCurrentVotePage(const char* layoutName, cIngameSubPage* pauseMenu);

    // The text is taken when the page shows, not while it shows.
    void show() override;
    // The local player's answer, then the main page.
    virtual int voteYes();
    virtual int voteNo();
    // Empty while the running vote is of another kind.
    virtual std::string voteText() = 0;

    const cUiTextSource& text() const { return m_text; }

private:
    int yes() { return voteYes(); }
    int no() { return voteNo(); }

    cUiTextSource m_text;
    cUiCallback1<cCurrentVotePage> m_yes;
    cUiCallback1<cCurrentVotePage> m_no;
};

class cCurrentVoteGamePage : public cCurrentVotePage {
public:
    explicit cCurrentVoteGamePage(cIngameSubPage* pauseMenu) : cCurrentVotePage("CurrentVoteGame.layout", pauseMenu) {}
    std::string voteText() override;
};

class cCurrentVoteMapPage : public cCurrentVotePage {
public:
    explicit cCurrentVoteMapPage(cIngameSubPage* pauseMenu) : cCurrentVotePage("CurrentVoteMap.layout", pauseMenu) {}
    std::string voteText() override;
};

class cCurrentVotePlayerPage : public cCurrentVotePage {
public:
    explicit cCurrentVotePlayerPage(cIngameSubPage* pauseMenu)
        : cCurrentVotePage("CurrentVotePlayer.layout", pauseMenu) {}
    std::string voteText() override;
};

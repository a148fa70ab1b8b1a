#pragma once
// The pages that pick another player (the vote on a player, sub-page 9,
// and the host's kick, 17): the players but the host by name, and a
// question over the page before the choice is acted on. A player who left
// meanwhile is not acted on; the list is made again.

#include <cstdint>

#include "ui/ingame/ingame_sub_page.h"
#include "ui/ingame/player_list.h"
#include "ui/online/online_page.h"
#include "ui/ui_text_source.h"

class cPlayerChoicePage : public cIngameSubPage, private cPlayerList::cListener {
public:
    // confirmText: the name of the question's text ("VotePlayerConfirm").
    cPlayerChoicePage(const char* layout, const char* confirmLayout, const char* confirmText,
                      cIngameSubPage* pauseMenu);
    ~cPlayerChoicePage() override;

    void show() override;
    void hide() override;
    void onBuilt() override;

    // The list made again; with nobody to list the page goes back.
    void buildList();
    const cPlayerList& players() const { return m_players; }
    cPlayerList& players() { return m_players; }
    std::uint16_t listedMask() const { return m_listed; }
    cOnlinePage& confirmPage() { return m_confirm; }
    const cUiTextSource& confirmText() const { return m_confirmText; }
    bool confirmShown() const;

    int answerYes() { return yes(); }
    int answerNo() { return no(); }

protected:
    // Whether the player may still be chosen.
    static bool StillThere(int player);
    void closeConfirm();

private:
    virtual int yes() = 0;
    virtual int no() = 0;
    int yesAction() { return yes(); }
    int noAction() { return no(); }
    void onPlayerChosen(int player, const std::string& name) override;

    cPlayerList m_players;
    cOnlinePage m_confirm;
    cUiTextSource m_confirmText;
    cUiCallback1<cPlayerChoicePage> m_yes;
    cUiCallback1<cPlayerChoicePage> m_no;
    std::uint16_t m_listed = 0;
};

class cVotePlayerPage : public cPlayerChoicePage {
public:
    explicit cVotePlayerPage(cIngameSubPage* pauseMenu);
    void update(float seconds) override;

private:
    int yes() override;
    int no() override;
};

class cKickPlayerPage : public cPlayerChoicePage {
public:
    explicit cKickPlayerPage(cIngameSubPage* pauseMenu);

private:
    int yes() override;
    int no() override;
};

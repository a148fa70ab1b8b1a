#pragma once
// The pause menu's sub-pages that only confirm and return: quit (which
// leaves the game on yes), next round and use now.

#include "ui/ingame/ingame_sub_page.h"
#include "ui/ui_text_source.h"

class cQuitGamePage : public cIngameSubPage {
public:
    explicit cQuitGamePage(cIngameSubPage* pauseMenu);
    // The prompt names the host's or the client's leaving.
    void show() override;
    const cUiTextSource& prompt() const { return m_prompt; }

private:
    int yes();
    int no();

    cUiCallback1<cQuitGamePage> m_yes;
    cUiCallback1<cQuitGamePage> m_no;
    cUiTextSource m_prompt;
};

// "yes" and "no" both return to the main page.
class cReturnPage : public cIngameSubPage {
public:
    cReturnPage(const char* layoutName, cIngameSubPage* pauseMenu);

private:
    int toMain();

    cUiCallback1<cReturnPage> m_yes;
    cUiCallback1<cReturnPage> m_no;
};

class cNextRoundPage : public cReturnPage {
public:
    explicit cNextRoundPage(cIngameSubPage* pauseMenu) : cReturnPage("NextRound.layout", pauseMenu) {}
};

class cUseNowPage : public cReturnPage {
public:
    explicit cUseNowPage(cIngameSubPage* pauseMenu) : cReturnPage("UseNow.layout", pauseMenu) {}
};

#pragma once
// The pages that pick what a map or game-type vote names (pause sub-pages
// 10 and 11): one option list, and "confirm" calls the vote and goes back
// to the pause menu's main page.

#include "ui/ingame/ingame_sub_page.h"
#include "ui/online/session_option_lists.h"

class cVoteMapPage : public cIngameSubPage {
public:
    explicit cVoteMapPage(cIngameSubPage* pauseMenu);
    void show() override;
    std::int32_t legendFlags() override { return kLegendsAll; }
    int confirm();
    cMapOptions& maps() { return m_maps; }

private:
    int changed() { return 1; }

    cUiCallback1<cVoteMapPage> m_changed;
    cMapOptions m_maps;
    cUiCallback1<cVoteMapPage> m_confirm;
};

class cVoteGamePage : public cIngameSubPage {
public:
    explicit cVoteGamePage(cIngameSubPage* pauseMenu);
    std::int32_t legendFlags() override { return kLegendsAll; }
    int confirm();
    cGameTypeOptions& gameTypes() { return m_types; }

private:
    int changed() { return 1; }

    cUiCallback1<cVoteGamePage> m_changed;
    cGameTypeOptions m_types;
    cUiCallback1<cVoteGamePage> m_confirm;
};

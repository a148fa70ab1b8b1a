#pragma once
// What a vote is called on (pause sub-page 8): a player, the map or the
// game type, each leading to the page that picks it.

#include "ui/ingame/ingame_sub_page.h"

class cVoteOptionsPage : public cIngameSubPage {
public:
    explicit cVoteOptionsPage(cIngameSubPage* pauseMenu);

    // More than two players, or two and this console hosts.
    int playerEnabled();
    int player() { return showFromHere(9); }
    int map() { return showFromHere(10); }
    int game() { return showFromHere(11); }

private:
    int showFromHere(int index);

    cUiCallback<cVoteOptionsPage> m_player;
    cUiCallback1<cVoteOptionsPage> m_map;
    cUiCallback1<cVoteOptionsPage> m_game;
};

#pragma once
// The team choice a player makes on entering a team game (overlay 7):
// either side, taken at once, or the automatic choice.

#include "ui/ingame/team_select_page.h"

class cInitialTeamSelectPage : public cTeamSelectPage {
public:
    cInitialTeamSelectPage();

    int chooseAutomatic();
    cWidget* autoWidget() const { return m_autoWidget; }

private:
    int autoFocus() { return showFlag(1) ? 1 : 0; }

    cUiCallback1<cInitialTeamSelectPage> m_auto;
    cUiCallback1<cInitialTeamSelectPage> m_autoFocus;
    cWidget* m_autoWidget = nullptr;
};

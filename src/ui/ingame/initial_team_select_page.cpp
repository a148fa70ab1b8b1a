/*
 * Adds an automatic choice to the team page, opened here without a pause menu; choosing it sets
 * team 1 and confirms the spawn in the same call.
 */
#include "ui/ingame/initial_team_select_page.h"

#include "ui/online/net_menu_calls.h"

cInitialTeamSelectPage::cInitialTeamSelectPage()
    : cTeamSelectPage("InitialTeamSelect.layout", nullptr),
      m_auto(this, &cInitialTeamSelectPage::chooseAutomatic),
      m_autoFocus(this, &cInitialTeamSelectPage::autoFocus) {
    widgets().add("auto", "textbutton", &m_autoWidget);
    bind("auto", &m_auto);
    bind("autofocus", &m_autoFocus);
}

int cInitialTeamSelectPage::chooseAutomatic() {
    setChosenTeam(1);
    ConfirmSpawnChoice();
    return 1;
}

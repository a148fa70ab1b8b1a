/*
 * Stores a chosen side and a shown flag, and tells whether each call changed anything.
 */
#include "ui/ingame/team_choice.h"

bool cTeamChoice::setChosenTeam(int team) {
    if (team == m_chosen) return false;
    m_previous = m_chosen;
    m_chosen = team;
    return true;
}

bool cTeamChoice::setShownFlag(int team) {
    if (team == m_shown) return false;
    m_shown = team;
    return true;
}

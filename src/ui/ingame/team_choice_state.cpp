/*
 * Tracks the chosen side, the one before it and the shown flag; repeats change nothing.
 */
#include "ui/ingame/team_choice_state.h"

bool cTeamChoiceState::setChosenTeam(int team) {
    if (team == m_chosen) return false;
    m_previous = m_chosen;
    m_chosen = team;
    return true;
}

bool cTeamChoiceState::setShownFlag(int team) {
    if (team == m_shown) return false;
    m_shown = team;
    return true;
}

#pragma once
// The side a team selection page has chosen and the one before it, and the
// flag it shows (team 2 Allies, team 4 Axis; 1 none or automatic).

class cTeamChoiceState {
public:
    // False when the side is the chosen one already.
    bool setChosenTeam(int team);
    int chosenTeam() const { return m_chosen; }
    int previousTeam() const { return m_previous; }
    // False when it is shown already; any team but 2 and 4 shows the blank flag.
    bool setShownFlag(int team);
    int shownFlag() const { return m_shown; }
    // Which of the three flag pictures a team shows: 0 team 2, 1 team 4, 2 blank.
    static int FlagPictureOf(int team) { return team == 2 ? 0 : team == 4 ? 1 : 2; }

private:
    int m_chosen = 1;
    int m_previous = 1;
    int m_shown = 1;
};

#pragma once
// What the pause menu asks of its team-selection sub-page: the side chosen
// there (2 or 4, 1 automatic), which the defect page confirms or takes back.

class cTeamChoice {
public:
    virtual ~cTeamChoice() = default;
    virtual int chosenTeam() const = 0;
    // 1 when the side changed, 0 when it was the chosen one already.
    virtual int setChosenTeam(int team) = 0;
};

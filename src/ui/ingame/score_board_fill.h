#pragma once
// What the scoreboards list and say: the players in score order with their
// shared ranks, split between the two lists (the two sides of a team game,
// or the first and last eight of a deathmatch), the page a side of more
// than eight turns to, and the winner line of the end screens.

#include <cstdint>
#include <string>

constexpr int kScoreBoardPlayers = 16;
constexpr int kScoreListRows = 8;

struct sScoreBoardPlayer {
    // None: the slot holds no player to list.
    const char* name = nullptr;
    // 1: no side yet (not listed); 2 Allies, 4 Axis.
    int team = 1;
    int score = 0;
    int kills = 0;
    int deaths = 0;
};

struct sScoreBoardFill {
    // Player indices, best first.
    int left[kScoreListRows] = {};
    int leftCount = 0;
    int right[kScoreListRows] = {};
    int rightCount = 0;
    int leftTeam = 2;
    int rightTeam = 4;
    int localRank = 1;
    // The page-turn key over the side of more than eight ("" none).
    const char* leftTotalKey = "";
    const char* rightTotalKey = "";
};

// myTeam 4 puts the Axis on the left.
sScoreBoardFill FillScoreBoard(const sScoreBoardPlayer (&players)[kScoreBoardPlayers], int localIndex,
                               bool teamGame, bool secondPage, int myTeam);

// The winner line of an end screen: a key and, for a deathmatch, the best
// player's name as its "%1" ("" and "": no line).
struct sScoreWinner {
    const char* key = "";
    std::string name;
};
sScoreWinner ScoreWinnerOf(const sScoreBoardPlayer (&players)[kScoreBoardPlayers], int gameType,
                           bool objectivesComplete, bool sidesSwapped, int alliesScore, int axisScore);

// "Allies" or "Axis" with the team's score after six spaces.
std::string ScoreTeamName(int team, int score);

#pragma once
// The pad and menu scripts of a match's players through the matchmaking
// service (`disctool match-players`, `scripts/match`): player 0 logs on and
// creates a session of the game type on the front end's pages, the others
// log on, find it in the session list and join it, each typing a name of
// its own. In play each takes the spawn choice (a team in the team games),
// presses select until the host places him, then walks a few steps and
// fires four shots.

#include <string>

struct MatchPlayerScripts {
    std::string pad;
    std::string menu;
};

// The most players of a session (the largest session size).
constexpr int kMatchMostPlayers = 16;

// Whether the game type is one a match plays (1, 2, 4 or 8).
bool IsMatchGameType(int gameType);

// The name player (0 the host) types on the keyboard.
const char* MatchPlayerName(int player);

// comeBack: a joiner is to leave and come back, and once the host has seen
// him go, join again and be placed, the host's pad plays a last while on
// (its end is the host's end with mpgame --quit-after-pad).
MatchPlayerScripts BuildMatchPlayerScripts(int gameType, int player, bool comeBack = false);

// player-N.pad and player-N.menu for players 0 to players - 1 in dir; false
// with a reason on failure.
bool WriteMatchPlayerScripts(int gameType, int players, const std::string& dir, std::string& error,
                             bool comeBack = false);

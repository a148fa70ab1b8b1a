#pragma once
// A script of the calls the in-game pages make (`--menu-script FILE`), so
// that a match can be played to a plan without the pages: each line names
// a frame of play and a call. Plain text, one call a line:
//
//   # frame  call              arguments
//   30       ConfirmSpawnChoice
//   40       SetRespawnWeapon  1
//   600      KillLocalPlayer
//
// The frame counts the frames in which this console plays (the flow in its
// game state), from 0. Calls: ConfirmSpawnChoice, SetRespawnTeam 1|2|4,
// SetRespawnWeapon 0..3, KillLocalPlayer, CastVote 0|1, CallVote KIND
// TARGET (0 a map 0..7, 1 a game type 1|2|4|8|16, 2 a kick of player 1..15).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class eNetMenuCall { ConfirmSpawnChoice, SetRespawnTeam, SetRespawnWeapon, KillLocalPlayer, CastVote, CallVote };

struct sNetMenuScriptLine {
    std::uint32_t frame = 0;
    eNetMenuCall call = eNetMenuCall::ConfirmSpawnChoice;
    int argument = 0;
    int argument2 = 0;  // CallVote's target
};

constexpr std::size_t kNetMenuScriptMaxLines = 1024;
constexpr std::size_t kNetMenuScriptMaxLineBytes = 255;

// False with a message naming the line and the fault; the lines in frame
// order (lines of one frame in file order).
bool NetMenuScriptParse(std::string_view text, std::vector<sNetMenuScriptLine>* lines, std::string* error);
// Reads and parses the file; the script replaces any before it.
bool NetMenuScriptLoad(const char* path, std::string* error);
void NetMenuScriptClear();
// One frame of play: the calls due now, in order.
void NetMenuScriptStep();

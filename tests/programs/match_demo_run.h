#pragma once
// Plays the demo's networked match as `scripts/play --match` does: two
// built mpgame on 127.0.0.1 on the real clock, driven only by pad and menu
// scripts and the demo disc (with its networked avatars).

#include "disctool/demo_match_scripts.h"

#include <functional>
#include <string>
#include <vector>

// The two consoles' logs of a match, each program ended with status 0
// (checked); empty when something could not be set up.
struct MatchLogs {
    std::string host, joiner;
};

// The console's pad and menu scripts (console 0 hosts).
using MatchScripts = std::function<DemoMatchScripts(int console)>;

// More host options of the console (0 the host), e.g. --link-down.
using MatchOptions = std::function<std::string(int console)>;

// A match of the game type; the host runs hostFrames and ends the game, the
// joiner runs 900 frames more. Without scripts, the demo's own for the type.
MatchLogs PlayMatch(int gameType, int hostFrames, const MatchScripts& scripts = {}, const MatchOptions& options = {});

// Adds a failure unless the lines stand in the log in their order.
void ExpectLinesInOrder(const std::string& log, const std::vector<std::string>& lines);

// The score table lines a log ends with.
std::vector<std::string> Tables(const std::string& log);

class TempDisc;
// The demo disc with its networked avatars, and for each name a card in
// cards/NAME with the loopback configuration; false with a reason.
bool WriteMatchDisc(const TempDisc& disc, const std::vector<std::string>& cards, std::string& error);

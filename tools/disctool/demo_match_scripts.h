#pragma once
// The pad and menu scripts of the demo's networked match (`disctool
// match-scripts`, `scripts/play --match`): console 0 hosts, the others
// join. In the deathmatch both take the weapon choice and press select
// until they are placed at the host's points, facing each other; the host
// shoots the joiner dead and walks back over the rounds behind him, which
// he takes, and once back the joiner falls by his own hand (the pause
// menu's kill).

#include <functional>
#include <string>

struct DemoMatchScripts {
    std::string pad;
    std::string menu;
};

// The scripts of console (0 the host) in a game of the type: 8 search and
// destroy, 4 capture the flag, anything else the deathmatch.
DemoMatchScripts BuildDemoMatchScripts(int gameType, int console);

// A deathmatch in which, once all are in, the host calls a vote through the
// pause menu's pages to kick the first joiner; the other joiners answer yes
// through theirs, the one to be kicked no (yes when he is the only joiner);
// once it has passed the host confirms it on the vote's confirmation page.
DemoMatchScripts BuildDemoKickVoteScripts(int console, int consoles);

// A deathmatch in which, once all are in, the host calls a vote through the
// pause menu's pages for the disc's second map; the joiners answer yes on
// theirs; once it has passed the host confirms it, which ends the round,
// and the next round starts on that map, where each takes the weapon page
// and is placed again.
DemoMatchScripts BuildDemoMapVoteScripts(int console, int consoles);

// The rounds of a deathmatch through the in-game pages. The host holds
// the scoreboard up once the joiner is in, then on the online settings page
// sets a time limit of a minute and saves it for use now, which ends the
// round into both end-of-round boards; once the host's countdown has run,
// the next round plays under the limit, and the debug page's "End round"
// takes the round past it. In the third round the host quits through the
// pause menu and, once the end-of-game board lets him, selects "continue".
// The joiner takes the weapon choice and waits on the boards.
DemoMatchScripts BuildDemoRoundScripts(int console);

// A deathmatch whose joiners lose their network cable (mpgame --link-down):
// all take the weapon choice and press select until placed. With cancel, a
// joiner presses Cancel on the network-loss warning once it shows;
// without, he waits for the cable to come back.
DemoMatchScripts BuildDemoLinkDownScripts(int console, bool cancel);

// STEM-N.pad and STEM-N.menu in dir for N from 0 to count - 1, each made by
// build; false with a reason on failure.
bool WriteScriptsOfEach(int count, const std::string& dir, const std::string& stem, std::string& error,
                        const std::function<DemoMatchScripts(int index)>& build);

// console-N.pad and console-N.menu for consoles 0 to consoles - 1 in dir;
// false with a reason on failure.
bool WriteDemoMatchScripts(int gameType, int consoles, const std::string& dir, std::string& error);
// The same for the kick vote's deathmatch, and the map vote's.
bool WriteDemoKickVoteScripts(int consoles, const std::string& dir, std::string& error);
bool WriteDemoMapVoteScripts(int consoles, const std::string& dir, std::string& error);

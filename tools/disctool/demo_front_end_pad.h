#pragma once
// The pad scripts that walk the front end's pages of a networked pair
// (mpgame --pages): each waits for the page it presses on to open (the
// log's "front end: page N ..." lines), then presses its way through it.
//   host:    log-on, the agreement's five screens, the matchmaking check,
//            "Ann" typed on the keyboard, Create Session: team deathmatch,
//            time limit 10, friendly fire changed on the advanced page, Create
//   join:    the same road with "Bob", Find Session with max players 16,
//            the list sorted twice (Next Sort), the row joined
//   instant: the road with "Cid", Instant Action, Deathmatch, its details, Join
//   down:    the matchmaking check fails ("GAMESPY_TEMP_DOWN"): Try again
//   leave:   Back on the log-on page (the boot program's hand-over)
//   netconfig: Network Config on the log-on page, Yes (the configuration
//            program's hand-over)

#include <string>

class PadScriptWriter;

// The script of the road ("host", "join", "instant", "down", "leave",
// "netconfig"); empty for another word.
std::string DemoFrontEndPadScript(const std::string& road);
bool WriteDemoFrontEndPad(const std::string& road, const std::string& path);

// The pages of one player of a match through the matchmaking service: the
// road to the hub with the name typed, then the host creates a session of
// the game type (1, 2, 4 or 8) and a joiner finds it and joins its row.
void AddMatchPlayerFrontEndWalk(PadScriptWriter& pad, bool host, const char* name, int gameType);

// The rounds of a two-console deathmatch through the in-game pages: the
// host holds the scoreboard up, sets a time limit on the online settings
// page and uses it at once, which ends the round into the end-of-round
// boards of both consoles; the host's countdown starts the next round,
// which the debug page's End round takes past the limit into the boards
// again; then the host quits and the end-of-game board's continue leads
// him on. Two built mpgame on 127.0.0.1, pads and menu scripts only.

#include "match_demo_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(MatchDemoRounds, ARoundEndsIntoBothBoardsTheCountdownStartsTheNextAndTheGamesContinueLeadsOn) {
    const MatchLogs logs = PlayMatch(1, 3600, BuildDemoRoundScripts);
    const std::string& h = logs.host;
    const std::string& j = logs.joiner;
    ASSERT_FALSE(h.empty());
    const std::string limited = "net: the round's settings: map 0, game type 1, time limit 60 s, score limit 0";
    // The host: the scoreboard held up, the minute's limit used at once,
    // which ends the first round; the countdown moves the boards on into
    // the next round under the limit, which the debug page's End round
    // takes past it; the third ends with the host's quit, and the
    // end-of-game board's continue leads on once the flow has asked it.
    ExpectLinesInOrder(h, {"menus: overlay 0 opens", "menus: pause page 16 OnlineSettings.layout", "menus: overlay 1 opens",
                      "menus: SetEndScoresAcknowledged", limited, "menus: overlay 6 opens",
                      "menus: pause page 20 DebugMenu.layout", "menus: overlay 1 opens",
                      "menus: SetEndScoresAcknowledged", limited, "menus: overlay 6 opens", "menus: LeaveNetGame",
                      "menus: overlay 2 opens", "menus: the board's continue is enabled", "menus: ConfirmSpawnChoice"});
    // The joiner: both round ends on his board too, each next round with
    // the host's settings, and the end of the game.
    ExpectLinesInOrder(j, {"menus: overlay 1 opens", limited, "menus: overlay 6 opens", "menus: overlay 1 opens", limited,
                      "menus: overlay 6 opens", "menus: overlay 2 opens"});
    EXPECT_EQ(j.find("menus: the board's continue is enabled"), std::string::npos) << "a client's continue is never held";
}

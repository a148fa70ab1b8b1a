// The demo's capture-the-flag match as `scripts/play --match --game-type 4`
// plays it: the host (team 2) walks from his base to the red flag, takes it
// and carries it home while his own flag is there; both consoles tell it and
// end with the same tables.

#include "match_demo_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(MatchDemoCtf, TheHostTakesTheRedFlagAndCapturesItAtHomeAndBothTell) {
    const MatchLogs logs = PlayMatch(4, 3000);
    const std::string& h = logs.host;
    const std::string& j = logs.joiner;
    EXPECT_NE(h.find("net: local avatar spawned for team 2"), std::string::npos) << h;
    EXPECT_NE(j.find("net: local avatar spawned for team 4"), std::string::npos) << j;
    for (const std::string* log : {&h, &j}) {
        const std::size_t taken = log->find("MW_CTF_GOTRED");
        ASSERT_NE(taken, std::string::npos) << *log;
        EXPECT_NE(log->find("MW_CTF_CAPRED", taken), std::string::npos) << *log;
    }
    // 5 for the take, 5 for the capture, and the capture to his team.
    const std::vector<std::string> hostTables = Tables(h), joinerTables = Tables(j);
    const std::vector<std::string> expected = {"scores: round table: team 2 1, team 4 0",
                                               "scores: round table: player 0 score 10 kills 0",
                                               "scores: game table: team 2 0, team 4 0"};
    EXPECT_EQ(hostTables, expected) << h;
    EXPECT_EQ(joinerTables, hostTables) << j;
}

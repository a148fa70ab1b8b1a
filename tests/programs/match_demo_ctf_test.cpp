// The demo's capture-the-flag match as `scripts/play --match --game-type 4`
// plays it: the host (team 2) walks from his base to the red flag, takes it
// and falls by his own hand, dropping it; the joiner (team 4) walks up to it
// and returns it; the host takes it again and carries it home while his own
// flag is there. Both consoles tell every step and end with the same tables.

#include "match_demo_run.h"

#include <gtest/gtest.h>


#include <string>
#include <vector>

TEST(MatchDemoCtf, TheRedFlagIsTakenDroppedReturnedAndCapturedAndBothConsolesTellIt) {
    const MatchLogs logs = PlayMatch(4, 3000);
    const std::string& h = logs.host;
    const std::string& j = logs.joiner;
    EXPECT_NE(h.find("net: local avatar spawned for team 2"), std::string::npos) << h;
    EXPECT_NE(j.find("net: local avatar spawned for team 4"), std::string::npos) << j;
    // The host takes it and falls with it, the joiner returns it, the host
    // takes it again and brings it home: told in this order on both.
    for (const std::string* log : {&h, &j}) {
        std::size_t at = 0;
        for (const char* text : {"Flag 1: MW_CTF_GOTRED", "Flag 1: MW_CTF_DROPRED", "Flag 1: MW_CTF_RETURNRED",
                                 "Flag 1: MW_CTF_GOTRED", "Flag 1: MW_CTF_CAPRED"}) {
            at = log->find(text, at);
            ASSERT_NE(at, std::string::npos) << text << "\n" << *log;
            ++at;
        }
    }
    // The host: 5 for each take, -1 for his own death, 5 for the capture,
    // which is also his team's; the return scores nothing.
    const std::vector<std::string> hostTables = Tables(h), joinerTables = Tables(j);
    const std::vector<std::string> expected = {"scores: round table: team 2 1, team 4 0",
                                               "scores: round table: player 0 score 14 kills 0",
                                               "scores: game table: team 2 0, team 4 0"};
    EXPECT_EQ(hostTables, expected) << h;
    EXPECT_EQ(joinerTables, hostTables) << j;
}

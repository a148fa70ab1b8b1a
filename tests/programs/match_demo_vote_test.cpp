// A vote in the demo's match, called and answered through the pause menu's
// pages on the pad: the host calls a vote to kick the joiner, the joiner
// answers yes, the vote passes and the host confirms it on the vote's
// confirmation page; the joiner is kicked, leaving with the kicked's page.

#include "match_demo_run.h"

#include <gtest/gtest.h>

#include <string>

TEST(MatchDemoVote, AKickVoteCalledAndAnsweredOnThePagesPassesAndTheJoinerLeaves) {
    const MatchLogs logs = PlayMatch(1, 3000, [](int console) { return BuildDemoKickVoteScripts(console, 2); });
    const std::string& h = logs.host;
    const std::string& j = logs.joiner;
    // The host's call through the pages; the joiner hears of it and answers
    // on the running vote's page.
    const std::size_t called = h.find("menus: pause page 9 VotePlayer.layout");
    ASSERT_NE(called, std::string::npos) << h;
    EXPECT_EQ(h.find("Vote called\n"), std::string::npos) << "no text for his own call";
    const std::size_t heard = j.find("Vote called\n");
    ASSERT_NE(heard, std::string::npos) << j;
    EXPECT_NE(j.find("menus: pause page 5 CurrentVotePlayer.layout", heard), std::string::npos) << j;
    // Both and the caller's own make two for: it passes, told on both.
    const std::size_t passed = h.find("Voting complete - for: 2 against: 0");
    ASSERT_NE(passed, std::string::npos) << h;
    EXPECT_NE(j.find("Voting complete", heard), std::string::npos) << j;
    // The host confirms it; the joiner is gone from the host, and sees the
    // page of the kicked.
    const std::size_t kicked = h.find("menus: KickPlayer 1", h.find("menus: pause page 12 VoteConfirm.layout", passed));
    ASSERT_NE(kicked, std::string::npos) << h;
    EXPECT_NE(h.find("Player Removed: #1", kicked), std::string::npos) << h;
    EXPECT_NE(j.find("menus: overlay 3 opens", heard), std::string::npos) << j;
    EXPECT_EQ(Tables(j), Tables(h)) << j;
}

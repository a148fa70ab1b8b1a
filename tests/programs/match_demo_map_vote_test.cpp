// A map vote in the demo's match, called and answered through the pause
// menu's pages on the pad: the host calls a vote for the disc's second map,
// the joiner answers yes on the running vote's page, the vote passes and
// the host confirms it, which ends the round; the next round loads the
// voted map on both consoles and both are placed there again.

#include "match_demo_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Where the line stands in the log at or after from; fails the test (npos)
// when it is not there, once: from npos, an earlier line was missing.
std::size_t Seen(const std::string& log, const std::string& line, std::size_t from = 0) {
    if (from == std::string::npos) return from;
    const std::size_t at = log.find(line, from);
    if (at == std::string::npos) ADD_FAILURE() << "missing: \"" << line << "\"\n" << log;
    return at;
}

// The line that starts at at ends with the end given.
void LineEndsWith(const std::string& log, std::size_t at, const std::string& end) {
    if (at == std::string::npos) return;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_TRUE(line.ends_with(end)) << line;
}

}  // namespace

TEST(MatchDemoMapVote, AMapVotePassedOnThePagesStartsTheNextRoundOnTheVotedMapOnBoth) {
    const MatchLogs logs = PlayMatch(1, 4200, [](int console) { return BuildDemoMapVoteScripts(console, 2); });
    const std::string& h = logs.host;
    const std::string& j = logs.joiner;
    ASSERT_FALSE(h.empty());
    // Called on the host's map page, answered on the joiner's page of the
    // running map vote, passed with the caller's own and the answer.
    std::size_t at = Seen(h, "menus: pause page 10 VoteMap.layout");
    const std::size_t heard = Seen(j, "Vote called\n");
    Seen(j, "menus: pause page 6 CurrentVoteMap.layout", heard);
    at = Seen(h, "Voting complete - for: 2 against: 0", at);
    Seen(j, "Voting complete", heard);
    // The host confirms it and is asked first, as it ends the round.
    at = Seen(h, "menus: pause page 12 VoteConfirm.layout", at);
    at = Seen(h, "menus: the vote's change asks WillStartRound.layout", at);
    at = Seen(h, "menus: the vote's map 1 (MP_2) is the next round's", at);
    // Both: the round ends into the boards, the next round's settings name
    // the voted map, its level is loaded, and each is placed on one of its
    // own points, which stand further along z than the first map's.
    const std::string settings = "net: the round's settings: map 1, game type 1";
    const std::string spawned = "net: local avatar spawned";
    for (const auto* log : {&h, &j}) {
        LineEndsWith(*log, Seen(*log, spawned), ",100.0,170.0");
        std::size_t from = Seen(*log, "menus: overlay 1 opens", *log == h ? at : heard);
        from = Seen(*log, settings, from);
        from = Seen(*log, "game: the session's next level is MP_2", from);
        EXPECT_EQ(log->find("is missing or does not open", from), std::string::npos) << *log;
        from = Seen(*log, "menus: overlay 6 opens", from);
        LineEndsWith(*log, Seen(*log, spawned, from), ",100.0,220.0");
    }
    Seen(h, "net: player 1 shows as a networked soldier", h.find("game: the session's next level is MP_2"));
    EXPECT_FALSE(Tables(h).empty()) << h;
    EXPECT_EQ(Tables(j), Tables(h)) << j;
}

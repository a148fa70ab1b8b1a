// The host's scores: kills, suicides, team kills, objective points, the
// scoreboard order, ranks within a team, and a client's tables.

#include "session_fixture.h"

#include "multiplayer/rules/net_scores.h"

namespace {

using Scores = SessionTest;

cNetScores& Round() { return GetNetGameSession().roundScores(); }

// Puts players on sides directly in the status table. The two sides are numbered 2 and 4, and a
// player left out of the list is not touched.
void Teams(std::initializer_list<std::pair<int, int>> teams) {
    for (auto [player, team] : teams) GetNetGameSession().status().setTeam(player, team);
}

}  // namespace

TEST_F(Scores, DeathmatchKillsAndSuicides) {
    host(0b111);
    // The victim comes first and the killer second; the last argument is true for a grenade. Here
    // player 0 shoots player 1.
    NetScoring::recordKill(1, 0, false);
    EXPECT_EQ(Round().getPlayerScore(0), 1);
    EXPECT_EQ(Round().getPlayerKills(0), 1);
    EXPECT_EQ(Round().getPlayerDeaths(1), 1);
    NetScoring::recordKill(2, 2, true);
    EXPECT_EQ(Round().getPlayerScore(2), -1) << "a suicide costs one";
    EXPECT_EQ(Round().getPlayerKills(2), 0);
    EXPECT_EQ(Round().getPlayerDeaths(2), 1);
    EXPECT_EQ(newestId(), 13) << "the round table goes out";
    // A -1 in either place drops the whole kill. In the second call even player 1's death goes
    // uncounted, unlike a death by a killer who has a number but is not in the session.
    NetScoring::recordKill(-1, 0, false);
    NetScoring::recordKill(1, -1, false);
    EXPECT_EQ(Round().getPlayerDeaths(1), 1) << "nothing for a player -1";
}

// A death message names its killer: one not in the session (a slot never
// taken, or a thrower gone before his grenade killed) scores nothing and
// gives his old side nothing; the victim's death still counts.
TEST_F(Scores, AKillerNotInTheSessionScoresNothingButTheDeathCounts) {
    // Players 0 to 2 are present, so the killers 9 and 5 are not. Team deathmatch is run as well
    // because there a kill would also give a side its point.
    for (const int type : {eGameDeathmatch, eGameTeamDeathmatch}) {
        host(0b111);
        session().setGameType(type);
        Teams({{0, 2}, {1, 4}, {2, 2}});
        NetScoring::recordKill(2, 9, false);
        NetScoring::recordKill(1, 5, true);
        EXPECT_EQ(Round().getPlayerScore(9), 0) << type;
        EXPECT_EQ(Round().getPlayerKills(9), 0) << type;
        EXPECT_EQ(Round().getPlayerKills(5), 0) << type;
        EXPECT_EQ(Round().getTeamScore(2), 0) << type;
        EXPECT_EQ(Round().getTeamScore(4), 0) << type;
        EXPECT_EQ(Round().getPlayerDeaths(2), 1) << type;
        EXPECT_EQ(Round().getPlayerDeaths(1), 1) << type;
        EXPECT_EQ(Round().getPlayerScore(2), 0) << type;
        // The checks are on totals, not differences, so the second pass needs an empty table.
        Round().reset();
    }
}

TEST_F(Scores, TeamKillsByBulletAndGrenadeAndACarrierKill) {
    host(0b1111);
    session().setGameType(eGameTeamDeathmatch);
    Teams({{0, 2}, {1, 2}, {2, 4}, {3, 4}});
    NetScoring::recordKill(1, 0, false);
    EXPECT_EQ(Round().getPlayerScore(0), -1) << "a team kill by bullet";
    // Only the score is spared: the victim's deaths still go to 2, one for each of the two kills.
    NetScoring::recordKill(1, 0, true);
    EXPECT_EQ(Round().getPlayerScore(0), -1) << "a team kill by grenade is free";
    EXPECT_EQ(Round().getPlayerDeaths(1), 2);
    NetScoring::recordKill(2, 0, false);
    EXPECT_EQ(Round().getTeamScore(2), 1) << "team deathmatch counts the side";
    session().setGameType(eGameCaptureTheFlag);
    // The table must show player 3 as a carrier before he is killed, since that is what raises the
    // kill to 3 points.
    session().flagTable().setFlagState(1, 1, 3, nullptr, false);
    ASSERT_TRUE(session().flagTable().isPlayerCarrying(3));
    // The earlier kills have already moved this score, so the gain is taken as a difference.
    const int before = Round().getPlayerScore(0);
    NetScoring::recordKill(3, 0, false);
    EXPECT_EQ(Round().getPlayerScore(0) - before, 3) << "a carrier kill gives 3";
    EXPECT_EQ(Round().getTeamScore(2), 1) << "only team deathmatch scores sides per kill";
}

TEST_F(Scores, ObjectivePoints) {
    host(0b111);
    session().setGameType(eGameCaptureTheFlag);
    Teams({{0, 2}, {1, 4}, {2, 2}});
    struct Case {
        int previous, state, points;
    } const flagCases[] = {{0, 1, 5}, {2, 1, 3}, {1, 0, 5}};
    // Player 1's score runs 5, 8, 13: 5 for a flag taken from its home, 3 for one picked up after
    // a drop and 5 for a capture.
    for (const Case& c : flagCases) {
        const int before = Round().getPlayerScore(1);
        NetScoring::scoreFlagEvent(0, 1, c.previous, c.state);
        EXPECT_EQ(Round().getPlayerScore(1) - before, c.points) << c.previous << "->" << c.state;
    }
    const int before = Round().getPlayerScore(2);
    // The flag ends in state 0 as it does in a capture, but comes from 2 and not from 1. The
    // previous state is what tells the two apart.
    NetScoring::scoreFlagEvent(0, 2, 2, 0);
    EXPECT_EQ(Round().getPlayerScore(2), before) << "a return scores nothing";
    const Case bombCases[] = {{2, 3, 5}, {4, 0, 3}, {3, 5, 5}, {0, 2, 0}};
    for (const Case& c : bombCases) {
        const int actor = Round().getPlayerScore(1);
        const int planter = Round().getPlayerScore(2);
        // The actor is named first and the planter second. The explosion's 5 go to the planter,
        // the other points to the actor, whose score goes from 13 to 18 for the plant and to 21
        // for the defuse.
        NetScoring::scoreBombEvent(1, 2, c.previous, c.state);
        const int gained = c.state == 5 ? Round().getPlayerScore(2) - planter : Round().getPlayerScore(1) - actor;
        EXPECT_EQ(gained, c.points) << c.previous << "->" << c.state;
    }
    NetScoring::addTeamPoint(2);
    EXPECT_EQ(Round().getTeamScore(4), 1) << "team 2's flag taken: a point for team 4";
}

TEST_F(Scores, ScoreboardOrder) {
    cNetScores t;
    t.addPlayer(0, 5, 1, 0);
    t.addPlayer(1, 5, 3, 0);
    t.addPlayer(2, 7, 0, 0);
    t.addPlayer(3, 5, 3, 0);
    t.addPlayer(5, -2, 0, 0);
    int order[16];
    t.sortPlayers(order);
    // The higher score comes first, then the higher third value, then the lower index: 2 leads
    // with 7, 1 and 3 are level at 5 and 3, and 0 follows. Slots never filled count as 0 and so
    // stand ahead of player 5 with his -2.
    const int expected[16] = {2, 1, 3, 0, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 5};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(order[i], expected[i]) << i;
}

TEST_F(Scores, RankInTeamPutsAnEqualScoreAtAHigherIndexAhead) {
    host(0b1111);
    session().setGameType(eGameTeamDeathmatch);
    Teams({{0, 2}, {1, 2}, {2, 2}, {3, 4}});
    // The tie goes the other way from the scoreboard, where the lower index leads. Player 3's 9
    // moves nobody down, as he is on the other side, and ranks start at 0.
    Round().setPlayerScore(0, 3);
    Round().setPlayerScore(1, 3);
    Round().setPlayerScore(2, 1);
    Round().setPlayerScore(3, 9);
    EXPECT_EQ(session().rankInTeam(0), 1) << "player 1 has the same score at a higher index";
    EXPECT_EQ(session().rankInTeam(1), 0);
    EXPECT_EQ(session().rankInTeam(2), 2);
}

TEST_F(Scores, AClientTakesTheTablesWholeAndItsDeathsStayZero) {
    client(0b11, 1);
    flow().setState(NET_GAME_STATE_GAME);
    cNetRoundScores m;
    // The last number is the deaths. The score of 4 arrives, but the 7 does not: the client's
    // table still reads 0 there.
    m.addPlayer(1, 4, 2, 7);
    Deliver(m, 0);
    EXPECT_EQ(Round().getPlayerScore(1), 4);
    EXPECT_EQ(Round().getPlayerDeaths(1), 0);
    NetScoring::recordKill(0, 1, false);
    EXPECT_EQ(Round().getPlayerScore(1), 4) << "a client scores nothing";
}

TEST_F(Scores, RoundIntoGame) {
    host(0b111);
    session().setGameType(eGameTeamDeathmatch);
    // Level at 3 each, neither side gains a game point, yet the players' own scores are still
    // carried over, as player 1's 2 shows.
    Round().setTeamScore(2, 3);
    Round().setTeamScore(4, 3);
    Round().addPlayer(1, 2, 2, 1);
    session().addRoundScoresToGameScores();
    EXPECT_EQ(session().gameScores().getTeamScore(2), 0) << "a tie gains nothing";
    EXPECT_EQ(session().gameScore(1), 2);
    EXPECT_EQ(newestId(), 27);
}

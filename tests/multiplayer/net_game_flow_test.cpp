// The game flow: the load directive, synchronising late joiners, round and
// game ends, map rotation, network errors, team balance.

#include "session_fixture.h"

#include "multiplayer/net_flow_messages.h"
#include "tnet/player_mask.h"

#include <set>

namespace {

using Flow = SessionTest;

// The flow of a host in play on map m.
void InPlay(int map = 0) {
    // Puts the flow into play directly, without the enterLoadingLevel() and onLevelLoaded() steps
    // that the loading tests walk through.
    GetNetGameFlow().setMap(map);
    GetNetGameFlow().setState(NET_GAME_STATE_GAME);
}

}  // namespace

TEST_F(Flow, TheHostSendsTheLoadDirectiveToAllAtLevelStart) {
    // Players 0, 2 and 3 are present and slot 1 is empty. The directive's mask below is this one
    // without the host's own bit: 0b1101 becomes 0b1100.
    host(0b1101);
    const std::uint32_t before = queued();
    flow().enterLoadingLevel();
    EXPECT_EQ(flow().getState(), NET_GAME_STATE_LOADING_LEVEL);
    EXPECT_EQ(queued(), before + 1);
    EXPECT_EQ(newestId(), 22);
    EXPECT_EQ(newestMask(), 0b1100);
    // The keep-alive covers just the load: it starts with enterLoadingLevel() and is stopped by
    // onLevelLoaded().
    EXPECT_TRUE(cNetLoadKeepAlive::isRunning());
    flow().onLevelLoaded();
    EXPECT_FALSE(cNetLoadKeepAlive::isRunning());
    EXPECT_EQ(flow().getState(), NET_GAME_STATE_GAME);
    EXPECT_TRUE(flow().isGameStarted());
}

TEST_F(Flow, ASyncRequestWhileLoadingIsAnsweredWhenPlayStartsAndInGameAtOnce) {
    host(0b111);
    flow().enterLoadingLevel();
    sNetFlowSyncRequest request;
    Deliver(request, 2);
    // The request cannot be answered during the load, so it is noted for that player.
    // onLevelLoaded() sends the synchronise to him, mask 1 << 2, and clears the note.
    EXPECT_TRUE(flow().isSyncPending(2));
    EXPECT_NE(newestId(), 15);
    flow().onLevelLoaded();
    EXPECT_EQ(newestId(), 15);
    EXPECT_EQ(newestMask(), 0b100);
    EXPECT_FALSE(flow().isSyncPending(2));
    // No load is under way now, so player 1 gets his answer within the delivery, without a pending
    // step.
    Deliver(request, 1);
    EXPECT_EQ(newestId(), 15) << "in GAME at once";
    EXPECT_EQ(newestMask(), 0b10);
}

TEST_F(Flow, AJoinRequestIsAnsweredWithTheLoadDirectiveUnlessARoundIsOver) {
    host(0b11);
    InPlay();
    sNetFlowJoinGame join;
    std::uint32_t before = queued();
    Deliver(join, 1);
    EXPECT_EQ(queued(), before + 1);
    EXPECT_EQ(newestId(), 22);
    // The settings are the current ones unchanged, so it is the call itself that ends the round
    // and not a difference in them.
    sNetSessionSettings same = flow().settings();
    flow().applySettings(same, true);  // the host's menu ends the round
    ASSERT_TRUE(flow().isRoundOverPending());
    before = queued();
    Deliver(join, 1);
    EXPECT_EQ(queued(), before) << "ignored with a round-over pending";
}

TEST_F(Flow, MapRotation) {
    // Rotation 1 steps forward and wraps from 7 to 0, 2 steps back and wraps from 0 to 7, and 0
    // stays on the map.
    struct Case {
        int rotation;
        int map;
        int next;
    } cases[] = {{1, 7, 0}, {1, 3, 4}, {2, 0, 7}, {2, 5, 4}, {0, 6, 6}};
    for (const Case& c : cases) {
        sNetSessionSettings s;
        s.mapRotation = c.rotation;
        s.mapIndex = c.map;
        flow().installSettings(s);
        flow().chooseNextMap();
        EXPECT_EQ(flow().nextSettings().mapIndex, c.next) << c.rotation << " on " << c.map;
    }
    std::set<int> seen;
    // Rotation 3 picks at random among the other seven maps. With equal odds, the chance that 200
    // draws miss a given one is (6/7)^200, far below one in a billion, so the count of seven is
    // dependable.
    for (int i = 0; i < 200; ++i) {
        sNetSessionSettings s;
        s.mapRotation = 3;
        s.mapIndex = 4;
        // Installed anew for every draw, so the current map is always 4 and the pick never builds
        // on the one before.
        flow().installSettings(s);
        flow().chooseNextMap();
        ASSERT_NE(flow().nextSettings().mapIndex, 4);
        ASSERT_LT(flow().nextSettings().mapIndex, 8);
        seen.insert(flow().nextSettings().mapIndex);
    }
    EXPECT_EQ(seen.size(), 7u) << "every other map comes up";
}

TEST_F(Flow, RoundEnds) {
    host(0b11);
    // Each row starts a fresh round, sets the scores, moves the clock and updates once. A limit of
    // 0 means none. Deathmatch is measured by the players' scores and team deathmatch by the
    // teams': with a limit of 10, a player's 30 does not end it while his team has 9. The
    // supremacy row shows that a score limit does not count there.
    struct Case {
        int type;
        float timeLimit;
        int scoreLimit;
        int playerScore;
        int teamScore;
        float seconds;
        bool ends;
    } cases[] = {
        {eGameDeathmatch, 0, 0, 50, 0, 100000, false},  // no time limit: never
        {eGameDeathmatch, 10, 0, 0, 0, 9, false},
        {eGameDeathmatch, 10, 0, 0, 0, 11, true},
        {eGameDeathmatch, 0, 25, 24, 0, 1, false},
        {eGameDeathmatch, 0, 25, 25, 0, 1, true},  // reached exactly
        {eGameTeamDeathmatch, 0, 10, 0, 10, 1, true},
        {eGameTeamDeathmatch, 0, 10, 30, 9, 1, false},
        {eGameSupremacy, 0, 1, 5, 5, 1, false},
    };
    for (const Case& c : cases) {
        flow().reset();
        session().clearRoundScores();
        sNetSessionSettings s;
        s.gameType = c.type;
        s.timeLimit = c.timeLimit;
        s.scoreLimit = c.scoreLimit;
        flow().installSettings(s);
        flow().onLevelLoaded();
        session().setRoundScore(1, c.playerScore);
        session().setTeamRoundScore(4, c.teamScore);
        // The clock moves before the one update, which then judges time and scores together.
        // Limits are in seconds: at 10, a round goes on after 9 s and ends after 11 s.
        AdvanceMs(static_cast<std::uint32_t>(c.seconds * 1000));
        flow().update();
        EXPECT_EQ(flow().isRoundOverPending(), c.ends) << "type " << c.type << " limit " << c.scoreLimit;
        // Without a time limit the elapsed time reads 0, even after 100000 s.
        if (c.timeLimit == 0) {
            EXPECT_EQ(flow().getElapsedTime(), 0.0f);
        }
        if (!c.ends) continue;
        EXPECT_EQ(flow().roundNumber(), 1);
        // Counted after the round was found over but before the fade ends. The one new message
        // therefore belongs to the end of the fade, not to the decision.
        const std::uint32_t before = queued();
        FinishFade();
        EXPECT_EQ(flow().getState(), NET_GAME_STATE_END_SCORES);
        EXPECT_EQ(queued(), before + 1);
        EXPECT_EQ(newestId(), 25) << "round over to the others";
        EXPECT_EQ(session().requestedPlayerMode(), 2);
    }
}

TEST_F(Flow, TheRoundScoresAreAddedIntoTheGameScoresWhenTheRoundEnds) {
    host(0b111);
    sNetSessionSettings s;
    s.gameType = eGameTeamDeathmatch;
    s.scoreLimit = 10;
    flow().installSettings(s);
    flow().onLevelLoaded();
    session().setRoundScore(1, 7);
    session().setRoundScore(2, 3);
    session().setTeamRoundScore(2, 3);
    // One short of the limit of 10, so the first update leaves the round running and the game
    // scores untouched.
    session().setTeamRoundScore(4, 9);
    flow().update();
    ASSERT_FALSE(flow().isRoundOverPending());
    EXPECT_EQ(session().gameScore(1), 0) << "nothing is added while the round runs";
    EXPECT_EQ(session().teamGameScore(4), 0);
    session().setTeamRoundScore(4, 10);
    flow().update();
    ASSERT_TRUE(flow().isRoundOverPending());
    // Players carry their points over, 7 and 3, but teams do not: the winning team 4 gets 1 for
    // the round, and team 2 gets nothing for its 3 points.
    EXPECT_EQ(session().gameScore(1), 7);
    EXPECT_EQ(session().gameScore(2), 3);
    EXPECT_EQ(session().gameScore(0), 0);
    EXPECT_EQ(session().teamGameScore(2), 0) << "the game table counts rounds won";
    EXPECT_EQ(session().teamGameScore(4), 1);
    // Team 4 is still at its limit in this update. The pending round-over keeps the sums from
    // being made again, which would turn 7 into 14.
    flow().update();
    EXPECT_EQ(session().gameScore(1), 7) << "added once";
    // The round table goes with the round's fade; the game table whenever
    // play starts again.
    FinishFade();
    EXPECT_EQ(session().roundScore(1), 7) << "the scoreboard still shows the round";
    session().resetForPlay();
    EXPECT_EQ(session().gameScore(1), 0);
    EXPECT_EQ(session().teamGameScore(4), 0);
}

TEST_F(Flow, AClientFollowsRoundOverAndGameOver) {
    client(0b11, 1);
    InPlay();
    sNetFlowRoundOver over;
    Deliver(over, 0);
    // The message only marks the round as over. The state changes, and the wait for the host's
    // next load directive begins, once the fade is done.
    EXPECT_TRUE(flow().isRoundOverPending());
    FinishFade();
    EXPECT_EQ(flow().getState(), NET_GAME_STATE_END_SCORES);
    EXPECT_TRUE(flow().isWaitingForLoadDirective());
    EXPECT_EQ(NetCallsOf(eCallOverlayRoundEnd), 1);

    // Both halves finish in END_SCORES, so the flow goes back to GAME in between; otherwise the
    // second state check would hold without a game over.
    flow().reset();
    InPlay();
    sNetFlowGameOver end;
    Deliver(end, 0);
    EXPECT_TRUE(flow().isGameOverPending());
    FinishFade();
    EXPECT_EQ(flow().getState(), NET_GAME_STATE_END_SCORES);
    EXPECT_EQ(NetCallsOf(eCallOverlayGameEnd), 1);
}

// The end-of-game overlay is asked its question once, as the host stops
// waiting and disconnects: that lets the host's "continue" on.
TEST_F(Flow, TheHostWaitsFiveSecondsAtGameOverUnlessAlone) {
    for (bool alone : {false, true}) {
        // The calls are counted over the whole test, so each pass has to start from zero.
        NetClearCalls();
        host(alone ? 0b1 : 0b11);
        flow().reset();
        InPlay();
        flow().endGame();
        FinishFade();
        ASSERT_EQ(flow().getState(), NET_GAME_STATE_END_SCORES);
        // An id of -1 means that nothing is queued: alone, the host has nobody to send the game
        // over to.
        EXPECT_EQ(newestId(), alone ? -1 : 26);
        // This update disconnects a lone host. With another player in the session it leaves the
        // host waiting.
        flow().update();
        if (alone) {
            EXPECT_NE(game.state(), eNetStateHosting) << "no other player: at once";
            EXPECT_EQ(NetCallsOf(eCallOverlayQuery), 1);
            continue;
        }
        // 4900 ms is just short of the five seconds, and the 200 ms further down bring it to 5100,
        // just past them.
        AdvanceMs(4900);
        flow().update();
        EXPECT_EQ(game.state(), eNetStateHosting) << "still waiting";
        EXPECT_EQ(NetCallsOf(eCallOverlayQuery), 0) << "continue stays disabled while the host waits";
        AdvanceMs(200);
        flow().update();
        EXPECT_NE(game.state(), eNetStateHosting) << "after 5 s the session disconnects";
        EXPECT_EQ(NetCallsOf(eCallOverlayQuery), 1);
        AdvanceMs(1000);
        flow().update();
        EXPECT_EQ(NetCallsOf(eCallOverlayQuery), 1) << "asked once";
    }
}

TEST_F(Flow, NetworkErrorsEndTheGameWithTheirText) {
    struct Case {
        int error;
        // Codes 6 and 7 have texts of their own, while 3 gets the general one.
        const char* text;
    } cases[] = {{6, "Ran out of memory in packet engine"},
                 {7, "Session over or network disconnected"},
                 {3, "Network error"}};
    for (const Case& c : cases) {
        host(0b11);
        flow().reset();
        InPlay();
        flow().handleNetError(c.error);
        EXPECT_STREQ(flow().errorText(), c.text);
        // No fade is run here: unlike a normal end, an error goes to END_SCORES straight away.
        EXPECT_EQ(flow().getState(), NET_GAME_STATE_END_SCORES);
        EXPECT_TRUE(flow().isGameOverPending());
        // The first error stays. The cases 7 and 3 prove it, as a second error of 6 would
        // otherwise replace their text.
        flow().handleNetError(6);
        EXPECT_STREQ(flow().errorText(), c.text) << "once";
    }
}

TEST_F(Flow, AClientWhoseHostHasAnotherMapOrSidesReloads) {
    struct Case {
        int map;
        bool swapped;
        bool reloads;
    } cases[] = {{2, false, false}, {3, false, true}, {2, true, true}};
    for (const Case& c : cases) {
        // One global flow plays both ends in turn: first the host that writes the message, then,
        // after client() and reset(), the client that reads it. Only the bytes carry over.
        host(0b11);
        flow().reset();
        InPlay(c.map);
        // What the host writes, read by a client on map 2.
        std::uint8_t bytes[256] = {};
        cBitStream w(bytes, sizeof bytes);
        sNetSessionSettings s;
        s.mapIndex = c.map;
        flow().installSettings(s);
        sNetFlowSynchronise sync;
        w.WriteRanged(15, 0, kGameMessageIdMax);
        sync.pack(w);
        // Sets the flag for swapped sides straight in the packed bytes. The sum is its bit offset,
        // starting with the 6-bit id, so a change to the fields ahead of it has to be carried into
        // this line.
        if (c.swapped) cBitStream::PutBits(bytes, 6 + 116 + 10 + 32, 1, 1);
        client(0b11, 1);
        flow().reset();
        InPlay(2);
        // The run flags are global, and a quit flag raised by one case would count as a reload in
        // the next.
        RunState = 0;
        cBitStream r(bytes, sizeof bytes);
        DispatchGameMessage(1, 0, r);
        EXPECT_EQ(flow().isLevelChangePending(), c.reloads) << c.map << " " << c.swapped;
        EXPECT_EQ((RunState & eRunQuit) != 0, c.reloads);
        EXPECT_EQ(flow().getState(), c.reloads ? NET_GAME_STATE_END_SCORES : NET_GAME_STATE_GAME);
    }
}

TEST_F(Flow, ASynchroniseOutsideGameIsDroppedWhole) {
    host(0b11);
    sNetSessionSettings s;
    s.mapIndex = 6;
    flow().installSettings(s);
    std::uint8_t bytes[64] = {};
    cBitStream w(bytes, sizeof bytes);
    w.WriteRanged(15, 0, kGameMessageIdMax);
    sNetFlowSynchronise sync;
    sync.pack(w);
    client(0b11, 1);
    // The flow that was given map 6 as the host is also the one read at the end, so its settings
    // must be back at map 0 before the message arrives.
    flow().reset();
    flow().setState(NET_GAME_STATE_LOADING_LEVEL);
    cBitStream r(bytes, sizeof bytes);
    DispatchGameMessage(1, 0, r);
    EXPECT_EQ(flow().settings().mapIndex, 0);
}

TEST_F(Flow, TeamBalanceMovesALeaderOfTheBiggerSide) {
    // The local player is the host, player 0, and it is his own team choice that the balance may
    // change.
    host(0b111111);
    cNetPlayerStatus& status = session().status();
    // Players 0..3 on team 4, 4 and 5 on team 2: counts 4 and 2.
    for (int i = 0; i < 4; ++i) status.setTeam(i, 4);
    status.setTeam(4, 2);
    status.setTeam(5, 2);
    sNetSessionSettings s;
    s.gameType = eGameTeamDeathmatch;
    flow().installSettings(s);
    // The others stand at 0, which puts player 0 at the top of team 4.
    session().setRoundScore(0, 10);  // rank 0 in his team
    session().setTeamRoundScore(2, 1);
    session().setTeamRoundScore(4, 5);
    session().setRespawnTeam(4);
    flow().teamBalance();
    EXPECT_EQ(session().teamChoice(), 2) << "team 2 trails: the leader moves";
    EXPECT_EQ(session().spawnTeam(), 2);

    // The first balance moved the player's teams to 2. Both go back to 4, so that a second move
    // would show.
    session().setRespawnTeam(4);
    session().setSpawnTeam(4);
    // Players 0 to 2 now face 3 to 5. Team 2 still trails by 1 to 5 in score, so it is the even
    // head count that keeps everybody in place.
    status.setTeam(3, 2);  // counts 3 and 3
    flow().teamBalance();
    EXPECT_EQ(session().teamChoice(), 4) << "balanced: nobody moves";
}

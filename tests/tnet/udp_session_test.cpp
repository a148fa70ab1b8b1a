// Two and three consoles in a session over loopback: joins, time-outs,
// silent players, kicks and the loss of the host.

#include "net_test_game.h"
#include "udp_console.h"

#include "tnet/net_game_ep.h"
#include "tnet/net_warn.h"
#include "tnet/packet_engine.h"
#include "tnet/player_mask.h"
#include "tnet/time_keeper.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using SM = cNetGameSessionManagement;

// Fixture for sessions among a test's own consoles. Net warnings are off while a test runs and on
// again afterwards, so the setting does not carry over into other tests.
class UdpSession : public testing::Test {
protected:
    void SetUp() override { NetWarnSetEnabled(false); }
    void TearDown() override { NetWarnSetEnabled(true); }

    // Asks the session's stage, not game.state(): the latter already reads joined when the set-up
    // exchange is through, before the session has brought the console in.
    bool Joined(Console& c) { return c.stage() == SM::eJoined; }
    // Hosts h and brings c in.
    void JoinedPair(Console& h, Console& c) {
        net.host(h);
        net.join(c, h);
        ASSERT_TRUE(net.runUntil([&] { return Joined(c); }, 3000));
    }

    Consoles net;
};

}  // namespace

TEST_F(UdpSession, ALoneHostTakesAJoinerThroughEveryStage) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    net.host(h);
    ASSERT_EQ(h.game.state(), eNetStateHosting);
    ASSERT_NE(h.game.boundPort(), 0) << "port 0: the system chose one";
    EXPECT_EQ(h.game.gameInfo().port, h.game.boundPort());
    EXPECT_EQ(h.players(), 0b1);
    net.join(a, h);
    // Starts with the stage before the join, so the expected list both begins and ends with 0.
    std::vector<int> stages{h.session().hostStage()};
    ASSERT_TRUE(net.runUntil(
        [&] {
            // The condition runs before each 10 ms step, and only a change is recorded, so a stage
            // that lasts many steps appears once in the list.
            if (stages.back() != h.session().hostStage()) stages.push_back(h.session().hostStage());
            return Joined(a);
        },
        3000));
    EXPECT_EQ(stages, (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8, 0})) << "no addPlayer, then joinDone the update after 7";
    EXPECT_EQ(a.game.state(), eNetStateJoined);
    EXPECT_EQ(a.session().getLocalPlayerIndex(), 1);
    EXPECT_EQ(a.players(), 0b11);
    EXPECT_EQ(h.players(), 0b11);
    EXPECT_EQ(h.session().waitingPlayers(), 0);
    EXPECT_EQ(h.listener.joined, std::vector<int>{1});
    EXPECT_EQ(a.listener.joined, std::vector<int>{0});
    EXPECT_STREQ(a.session().record(0).name, "Host");
    EXPECT_STREQ(h.session().record(1).name, "Ann");
    EXPECT_EQ(h.session().record(1).cookie, a.game.getLocalCookie());
    EXPECT_EQ(a.game.error(), 0);
    EXPECT_EQ(h.game.error(), 0);
    // Both keep the session up by themselves.
    net.run(45000, 50);
    // The 45 s just run are longer than the 30 s of silence that cost a player its place, so both
    // masks stay full only if each end kept hearing the other.
    EXPECT_EQ(h.players(), 0b11);
    EXPECT_EQ(a.players(), 0b11);
    EXPECT_GT(h.game.timeKeeper()->averageLatency(1), 0) << "round trips were measured";
}

TEST_F(UdpSession, ThreeConsolesAllConnectToEachOther) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    Console& b = net.add("Bob");
    JoinedPair(h, a);
    net.join(b, h);
    ASSERT_TRUE(net.runUntil([&] { return Joined(b); }, 5000));
    // The wait above watches Bob's stage alone; this gives the other two time to finish their side
    // before their masks and records are compared.
    net.run(200);
    for (Console* c : {&h, &a, &b}) {
        SCOPED_TRACE(c->name);
        EXPECT_EQ(c->players(), 0b111);
        EXPECT_EQ(c->game.error(), 0);
    }
    EXPECT_TRUE(a.game.isConnectedTo(2));
    EXPECT_TRUE(b.game.isConnectedTo(1));
    // Ann is told of the host and then of Bob, but not of herself at index 1.
    EXPECT_EQ(a.listener.joined, (std::vector<int>{0, 2}));
    EXPECT_STREQ(b.session().record(1).name, "Ann");
    EXPECT_STREQ(a.session().record(2).name, "Bob");
}

TEST_F(UdpSession, AWaitingConsoleIsKeptWaitingByPleaseWait) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    Console& b = net.add("Bob");
    net.host(h);
    net.join(a, h);
    net.join(b, h);
    // Both joiners must hold slots, bits 1 and 2, before Ann is frozen; otherwise Bob would not be
    // queued behind her.
    ASSERT_TRUE(net.runUntil([&] { return h.session().waitingPlayers() == 0b110; }, 1000));
    a.frozen = true;  // the first joiner never answers
    std::int32_t start = NowMs();
    // The 50 s are only a ceiling that lets a slow join finish; the real bound is the check on
    // took below.
    ASSERT_TRUE(net.runUntil([&] { return Joined(b); }, 50000));
    std::int32_t took = NowMs() - start;
    EXPECT_LT(took, cUdpNetGame::kConnectTimeoutMs + 1000)
        << "the lower index went first and lost its slot within the set-up's time-out";
    EXPECT_EQ(b.game.error(), 0) << "please-wait every second kept it from timing out";
    EXPECT_EQ(b.session().getLocalPlayerIndex(), 2);
    // Bits 0 and 2: Bob keeps the index he was given and does not move down into the slot Ann
    // lost.
    EXPECT_EQ(h.players(), 0b101);
    EXPECT_EQ(h.session().waitingPlayers(), 0);
    EXPECT_FALSE(h.game.isConnectedTo(1));
}

TEST_F(UdpSession, AClientWithoutJoinBeginFailsAfter40s) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    net.host(h);
    net.join(a, h);
    // At this point Ann has her connection but the session has not begun to bring her in. Freezing
    // the host now leaves her waiting for a first message that does not come.
    ASSERT_TRUE(net.runUntil([&] { return a.game.state() == eNetStateJoined; }, 1000));
    h.frozen = true;
    std::int32_t start = NowMs();
    ASSERT_TRUE(net.runUntil([&] { return a.game.error() != 0; }, 45000));
    // The 50 ms allow for the clock moving in steps of 10 and for Ann's wait having begun slightly
    // before start was read.
    EXPECT_NEAR(NowMs() - start, 40000, 50);
    EXPECT_EQ(a.game.error(), eErrorCouldNotConnectToGame);
    EXPECT_EQ(a.game.reason(), 4);
    EXPECT_EQ(a.stage(), SM::eClosed);
    EXPECT_EQ(a.listener.closed, 1);
}

TEST_F(UdpSession, AHostDropsAJoinerThatNeverAnswersWithinTheSetUpTimeOut) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    net.host(h);
    net.join(a, h);
    ASSERT_TRUE(net.runUntil([&] { return a.game.state() == eNetStateJoined; }, 1000));
    a.frozen = true;
    net.run(1000);
    EXPECT_EQ(h.session().hostStage(), 2) << "joinBegin sent, not acknowledged";
    // Ann has already been silent for about a second here, so the check below takes 1000 ms off
    // the time-out.
    std::int32_t start = NowMs();
    ASSERT_TRUE(net.runUntil([&] { return h.session().hostStage() == 0; }, 45000));
    // Not the handshake's 40 s: a console given a slot answers at once.
    EXPECT_NEAR(NowMs() - start, cUdpNetGame::kConnectTimeoutMs - 1000, 100);
    EXPECT_EQ(h.session().waitingPlayers(), 0);
    EXPECT_EQ(h.players(), 0b1);
    EXPECT_EQ(h.game.connectedMask(), 0b1);
    EXPECT_EQ(h.game.error(), 0) << "the host goes on";
}

TEST_F(UdpSession, AnUnreachedPeerFailsTheJoinAfter33s) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    Console& b = net.add("Bob");
    JoinedPair(h, a);
    sLossySettings blocked;
    // Cuts Bob off from Ann's port only; his link to the host still works, so the join gets as far
    // as connecting to the peers. It has to be set before he joins, or the two could connect
    // first.
    blocked.blockedPort = a.game.boundPort();
    b.game.configureShim(blocked);
    net.join(b, h);
    ASSERT_TRUE(net.runUntil([&] { return b.stage() == SM::eWaitingPeerKicks; }, 7000));
    EXPECT_EQ(b.session().peersFailed(), PlayerBit(1));
    // The 33 s count from the moment Bob starts waiting for the kicks, not from his join, so the
    // clock is read only once that stage is reached.
    std::int32_t waiting = NowMs();
    ASSERT_TRUE(net.runUntil([&] { return b.game.error() != 0; }, 40000));
    EXPECT_EQ(b.game.error(), eErrorCouldNotConnectToGame);
    EXPECT_EQ(b.game.reason(), 3);
    EXPECT_NEAR(NowMs() - waiting, 33000, 50);
    ASSERT_TRUE(net.runUntil([&] { return !(h.players() & PlayerBit(2)); }, 1000)) << "the host kicks it too";
    // Ann, in her first minute, took the silent newcomer for a lost host.
    EXPECT_EQ(a.game.error(), eErrorUnexpectedTermination);
    EXPECT_EQ(a.game.reason(), 6);
}

TEST_F(UdpSession, AnUnreachedPeerThatIsKickedLetsTheJoinComplete) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    Console& b = net.add("Bob");
    JoinedPair(h, a);
    sLossySettings blocked;
    blocked.blockedPort = a.game.boundPort();
    b.game.configureShim(blocked);
    net.join(b, h);
    ASSERT_TRUE(net.runUntil([&] { return b.stage() == SM::eWaitingPeerKicks; }, 7000));
    // Bob's stage alone is not enough: the host must have reached its own last stage too, so that
    // the kick comes while both ends are waiting on the unreached peer.
    ASSERT_TRUE(net.runUntil([&] { return h.session().hostStage() == 8; }, 1000));
    // Removes the one player Bob could not reach, which leaves him nothing to wait for.
    h.game.kick(1);
    ASSERT_TRUE(net.runUntil([&] { return Joined(b); }, 5000));
    EXPECT_EQ(b.game.error(), 0);
    // Bits 0 and 2, the host and Bob; Ann's bit 1 is gone at both ends.
    EXPECT_EQ(b.players(), 0b101);
    EXPECT_EQ(h.players(), 0b101);
    EXPECT_EQ(h.session().kickMask(), 0);
}

TEST_F(UdpSession, ASilentPlayerIsDroppedOnce30sInTheSession) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    JoinedPair(h, a);
    net.run(20000, 50);
    a.frozen = true;
    // Silence counts from the last packet received, which can be earlier than the freeze, so the
    // 30 s are measured from that time.
    std::int32_t last = h.game.packetEngine()->lastReceiveTime(1);
    // After 20 s in the session, Ann passes the 30 s of membership while she is silent, so it is
    // the last packet that decides when she is dropped.
    ASSERT_TRUE(net.runUntil([&] { return !(h.players() & PlayerBit(1)); }, 40000, 20));
    EXPECT_NEAR(NowMs() - last, 30000, 60);
    EXPECT_EQ(h.listener.removed, std::vector<int>{1});
    EXPECT_EQ(h.game.error(), 0);

    // Silent from the start: dropped only once it has been in the session 30 s.
    Console& b = net.add("Bob");
    net.join(b, h);
    ASSERT_TRUE(net.runUntil([&] { return Joined(b); }, 3000));
    // Bob is frozen as soon as he is in, so his time in the session and his silence run almost
    // together; the wider 200 ms below covers the difference between the two ends.
    std::int32_t joined = NowMs();
    b.frozen = true;
    ASSERT_TRUE(net.runUntil([&] { return h.players() == 0b1; }, 40000, 20));
    EXPECT_NEAR(NowMs() - joined, 30000, 200);
}

TEST_F(UdpSession, AClientInItsFirstMinuteTakesASilentHostAsLost) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    JoinedPair(h, a);
    // One second in keeps Ann well inside her first minute even after 30 s of silence, so the
    // early rule is the one that applies.
    net.run(1000);
    h.frozen = true;
    ASSERT_TRUE(net.runUntil([&] { return a.game.error() != 0; }, 40000, 20));
    EXPECT_EQ(a.game.error(), eErrorUnexpectedTermination);
    EXPECT_EQ(a.game.reason(), 6);
    EXPECT_EQ(a.listener.closed, 1);
    EXPECT_EQ(a.stage(), SM::eClosed);
}

TEST_F(UdpSession, AfterAMinuteASilentPeerIsClosedWithoutEndingTheGame) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    Console& b = net.add("Bob");
    JoinedPair(h, a);
    net.join(b, h);
    ASSERT_TRUE(net.runUntil([&] { return Joined(b); }, 5000));
    // Takes all three past their first minute before Bob falls silent. With a shorter run Ann
    // would take his silence for a lost host and end her game, as an earlier test shows.
    net.run(62000, 50);
    b.frozen = true;
    ASSERT_TRUE(net.runUntil([&] { return !(a.players() & PlayerBit(2)); }, 35000, 20));
    // An error could still follow the removal, so the consoles run on for a second before the
    // checks that there was none.
    net.run(1000);
    EXPECT_EQ(a.game.error(), 0);
    EXPECT_EQ(h.game.error(), 0);
    EXPECT_EQ(a.players(), 0b011);
    EXPECT_EQ(h.players(), 0b011);
}

TEST_F(UdpSession, AKickThatContradictsTheRecordsEndsTheClientsGame) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    JoinedPair(h, a);
    // About a player not in the session and not matching: ignored.
    sNetGameEP::PlayerKickNotification stranger;
    // Only indices 0 and 1 are in this session, so 5 names nobody.
    stranger.index = 5;
    std::strcpy(stranger.name, "Nobody");
    EXPECT_EQ(sNetGameEP::send(stranger, h.game, PlayerBit(1), nullptr), 1);
    net.run(300);
    EXPECT_EQ(a.game.error(), 0);
    // About Ann herself: her own record has no address, so it does not match.
    sNetGameEP::PlayerKickNotification self;
    self.index = 1;
    std::strcpy(self.name, "Ann");
    std::memcpy(self.address, h.session().record(1).address, 4);
    EXPECT_EQ(sNetGameEP::send(self, h.game, PlayerBit(1), nullptr), 1);
    ASSERT_TRUE(net.runUntil([&] { return a.game.error() != 0; }, 1000));
    EXPECT_EQ(a.game.error(), eErrorUnexpectedTermination);
    // Reason 7 sets this end apart from a lost host, which gives the same error with reason 6.
    EXPECT_EQ(a.game.reason(), 7);
}

TEST_F(UdpSession, OnlyTheHostKicks) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    Console& b = net.add("Bob");
    JoinedPair(h, a);
    net.join(b, h);
    ASSERT_TRUE(net.runUntil([&] { return Joined(b); }, 5000));
    // Ann names Bob, with his own name and address, as a lost player.
    sNetGameEP::PlayerKickNotification kick;
    kick.index = 2;
    // Name and address come from Ann's own record of Bob, so the notice matches him in full and
    // the sender is the only thing wrong with it.
    std::memcpy(kick.name, a.session().record(2).name, sizeof kick.name);
    std::memcpy(kick.address, a.session().record(2).address, 4);
    ASSERT_STREQ(kick.name, "Bob");
    // Goes to the host alone; Bob could lose his place only if the host acted on it or passed it
    // on.
    EXPECT_EQ(sNetGameEP::send(kick, a.game, PlayerBit(0), nullptr), 1);
    net.run(2000);
    EXPECT_EQ(b.game.error(), 0) << "the host passed the kick on";
    EXPECT_EQ(b.stage(), SM::eJoined);
    EXPECT_EQ(h.players(), 0b111);
    EXPECT_EQ(b.players(), 0b111);
    EXPECT_EQ(a.game.error(), 0);

    // The host's own kick still reaches everyone.
    h.game.kick(2);
    ASSERT_TRUE(net.runUntil([&] { return !(a.players() & PlayerBit(2)); }, 2000));
    EXPECT_EQ(h.players(), 0b011);
    EXPECT_EQ(a.game.error(), 0);
}

TEST_F(UdpSession, ALeaveOrderWaitsForItsAcknowledgement) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    JoinedPair(h, a);
    // Puts Ann past 30 s in the session, so from here on only her silence decides when she is
    // dropped.
    net.run(31000, 50);
    // Frozen before the kick, so that she cannot acknowledge the order.
    a.frozen = true;
    h.game.kick(1);
    net.run(10000);
    EXPECT_EQ(h.session().kickMask(), PlayerBit(1)) << "not acknowledged: still waiting";
    EXPECT_EQ(h.players(), 0b11);
    // She has been silent for 10 s by now, so the 30 s limit runs out about 20 s from here, inside
    // the 25 s allowed.
    ASSERT_TRUE(net.runUntil([&] { return h.players() == 0b1; }, 25000));
    // The mask is checked one update after the player has gone, which gives the host a step to
    // clear the kick.
    net.step();
    EXPECT_EQ(h.session().kickMask(), 0) << "gone silent and dropped";

    // An acknowledged one closes the player at once.
    Console& b = net.add("Bob");
    net.join(b, h);
    ASSERT_TRUE(net.runUntil([&] { return Joined(b); }, 3000));
    // The index is asked for, not assumed, because Ann's slot has come free in the meantime.
    int kicked = b.session().getLocalPlayerIndex();
    h.game.kick(kicked);
    ASSERT_TRUE(net.runUntil([&] { return !(h.players() & PlayerBit(kicked)); }, 1000));
    ASSERT_TRUE(net.runUntil([&] { return b.game.error() != 0; }, 1000)) << "the host then went away";
    EXPECT_EQ(b.game.reason(), 6);
}

TEST_F(UdpSession, AFullHostRefusesAndTheClientSaysWhy) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    Console& b = net.add("Bob");
    // The limit counts the host itself: with 2, Ann takes the last place.
    net.host(h, 2);
    net.join(a, h);
    ASSERT_TRUE(net.runUntil([&] { return Joined(a); }, 3000));
    net.join(b, h);
    // Finding no host ends in the same error and reason, but only after about 5 s. The limit of 1
    // s is what shows that Bob was refused and did not simply time out.
    ASSERT_TRUE(net.runUntil([&] { return b.game.error() != 0; }, 1000));
    EXPECT_EQ(b.game.error(), eErrorCouldNotConnectToSocket);
    EXPECT_EQ(b.game.reason(), 1);
    EXPECT_EQ(b.game.state(), eNetStateIdle);
    EXPECT_EQ(h.players(), 0b11);
}

TEST_F(UdpSession, NoHostThereGivesUpAfterFiveSeconds) {
    Console& a = net.add("Ann");
    Console& h = net.add("Host");
    net.host(h);
    // Read while the host is still up, so that the join below aims at a port that was real but has
    // nobody behind it any more.
    std::uint16_t port = h.game.boundPort();
    h.game.close();
    ServerRecord server;
    server.publicAddress[0] = 127;
    server.publicAddress[3] = 1;
    server.publicQueryPort = port;
    sNetGameSettings s;
    s.playerName = "Ann";
    s.address[0] = 127;
    s.address[3] = 1;
    a.game.join(s, server);
    ASSERT_TRUE(net.runUntil([&] { return a.game.error() != 0; }, 6000));
    EXPECT_EQ(a.game.error(), eErrorCouldNotConnectToSocket);
    EXPECT_EQ(a.game.reason(), 1);
}

TEST_F(UdpSession, CloseWhileHostingStillSendsWhatIsDue) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    JoinedPair(h, a);
    net.run(200);
    // In each step the host is updated before Ann, so she has already taken in what it sent so
    // far; a higher count later has to come from close.
    std::uint32_t before = a.game.packetEngine()->traffic().packetsReceived;
    std::uint8_t data[2] = {0x12, 0x34};
    h.game.sendGuaranteedInOrder(PlayerBit(1), data, 16);
    // Moves the clock without updating any console, so the queued data falls due but is still
    // unsent when close is called.
    AdvanceMs(60);
    h.game.close();
    EXPECT_EQ(h.game.state(), eNetStateClosed);
    // Ann is updated directly, since a step would update the closed host as well and move the
    // clock again.
    a.game.update(NowMs());
    EXPECT_GT(a.game.packetEngine()->traffic().packetsReceived, before) << "the last update's packet arrived";
    // A closed game stays in the closed state until reset brings it back to idle.
    h.game.reset();
    EXPECT_EQ(h.game.state(), eNetStateIdle);
}

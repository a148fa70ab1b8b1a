// Who may send the session's messages, and what a message that does not
// read changes (nothing).

#include "net_test_game.h"

#include "tnet/net_game_ep.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_warn.h"
#include "tnet/packet_engine.h"
#include "tnet/player_mask.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using EP = sNetGameEP;
using SM = cNetGameSessionManagement;

// Two consoles that never exchange packets on their own: a client that has started to join but has
// no index yet, and a host that is player 0 of its own session. A test hands messages straight to
// one of them with Give, so it chooses the sender freely.
class SessionRules : public testing::Test {
protected:
    void SetUp() override {
        NetWarnSetEnabled(false);
        sNetGameSettings s;
        s.playerName = "Me";
        client.reset();
        client.join(s, ServerRecord{});
        host.reset();
        host.host(s);
        host.session()->becomeHost();
    }
    // The warning switch is not part of the fixture's objects, so it has to be set back here or it
    // would stay off for the tests that run afterwards.
    void TearDown() override { NetWarnSetEnabled(true); }

    // Builds the message and passes it to the session as if it had come from player `from`,
    // bypassing the packet engine. extraBits makes the stated length longer than what was written;
    // the buffer is zeroed, so those trailing bits read as 0.
    template <typename M>
    int Give(TestNetGame& to, int from, const M& m, std::uint32_t extraBits = 0) {
        std::uint8_t bytes[1040] = {};
        std::uint32_t bits = EP::build(m, bytes, sizeof bytes) + extraBits;
        // The kind is read through a reader of its own, so that the stream handed to the session
        // still stands at bit 0.
        cBitStream kindReader(bytes, sizeof bytes);
        int kind = kindReader.ReadRanged(0, 15);
        cBitStream s(bytes, (bits + 7) / 8);
        return to.session()->receiveEndpointMessage(kind, 2, from, s, bits);
    }

    TestNetGame client;
    TestNetGame host;
};

}  // namespace

// Where a message is tried from both a peer and the host, the peer goes first. The host's
// identical copy then gets through, which shows that the sender was the reason for the refusal.
TEST_F(SessionRules, AClientTakesTheHostsMessagesFromTheHostOnly) {
    EP::AddPlayer add;
    add.index = 5;
    std::strcpy(add.name, "Eve");
    Give(client, 2, add);
    EXPECT_EQ(client.session()->players(), 0) << "addPlayer from a peer";
    Give(client, 2, EP::JoinBegin{4});
    EXPECT_EQ(client.session()->clientStage(), SM::eWaitingJoinBegin) << "joinBegin from a peer";
    EXPECT_FALSE(client.session()->hasLocalPlayerIndex());

    // The right sender but the wrong order: no joinBegin has been taken yet, so joinDone must not
    // complete the join.
    Give(client, 0, EP::JoinDone{});
    EXPECT_NE(client.session()->clientStage(), SM::eJoined) << "joinDone before this console has its index";
    Give(client, 0, EP::JoinBegin{4});
    EXPECT_EQ(client.session()->getLocalPlayerIndex(), 4);
    EXPECT_EQ(client.session()->clientStage(), SM::eSendDetails);
    Give(client, 3, EP::JoinDone{});
    EXPECT_NE(client.session()->clientStage(), SM::eJoined) << "joinDone from a peer";
    Give(client, 0, EP::JoinDone{});
    EXPECT_EQ(client.session()->clientStage(), SM::eJoined);

    EP::ServerName name;
    std::strcpy(name.name, "Fake");
    Give(client, 3, name);
    EXPECT_STRNE(client.gameInfo().sessionName, "Fake");
    Give(client, 0, name);
    EXPECT_STREQ(client.gameInfo().sessionName, "Fake");
}

TEST_F(SessionRules, AHostTakesNoClientBoundMessages) {
    Give(host, 1, EP::JoinBegin{7});
    EXPECT_EQ(host.session()->getLocalPlayerIndex(), 0) << "a client cannot renumber the host";
    Give(host, 1, EP::JoinDone{});
    EXPECT_NE(host.session()->clientStage(), SM::eJoined);
    EP::AddPlayer add;
    add.index = 9;
    Give(host, 1, add);
    EXPECT_EQ(host.session()->players(), 0b1);
}

TEST_F(SessionRules, TheHostTakesDetailsAndConfirmationsFromTheJoinerOnly) {
    std::uint8_t address[4] = {127, 0, 0, 1};
    host.session()->addWaitingPlayer(1, address, 1000);
    host.session()->addWaitingPlayer(2, address, 1001);
    host.enterState(eNetStateHosting);
    AdvanceMs(10);
    // The update starts the join of one waiting player at a time. With 1 and 2 waiting it picks 1,
    // so 2 is a real waiting player but not the joiner.
    host.session()->update(NowMs());
    ASSERT_EQ(host.session()->hostStage(), 2) << "joinBegin is out to the lowest waiting player";
    ASSERT_EQ(host.session()->joiner(), 1);
    EP::JoinPlayerDetails details;
    details.set("Mallory", 1);
    Give(host, 2, details);
    // Were they taken, the acknowledged joinBegin would let stage 3 use them.
    host.packetEngine()->withdrawGuaranteed(host.packetEngine()->newestGuaranteed()->seq);
    // Two updates leave room for stage 3 to be entered by the first and acted on by the second.
    // One alone might stop at the change of stage and prove nothing about the details.
    AdvanceMs(10);
    host.session()->update(NowMs());
    AdvanceMs(10);
    host.session()->update(NowMs());
    EXPECT_EQ(host.session()->hostStage(), 3) << "still waiting for the joiner's own details";
    EXPECT_STRNE(host.session()->record(1).name, "Mallory");

    // A confirmation is taken from the joiner alone, and only in stage 7.
    EP::PeerConnectionCompleted done{2, true};
    Give(host, 2, done);
    EXPECT_EQ(host.session()->peersSucceeded(), 0);
}

// The joiner is slow, not silent: its acknowledgements keep the connection alive, so only the
// set-up limit can remove it.
TEST_F(SessionRules, AJoinerThatAnswersButNeverSendsItsDetailsHoldsTheQueueNoLongerThanTheSetUp) {
    constexpr std::int32_t kSetup = 5000;
    host.setupTimeout = kSetup;
    client.peerReady = false;  // it acknowledges everything and never goes on
    const std::uint8_t address[4] = {127, 0, 0, 1};
    host.session()->addWaitingPlayer(1, address, 1000);
    host.enterState(eNetStateHosting);
    client.enterState(eNetStateJoined);
    const std::int32_t start = NowMs();
    // The 60 s bound ends the loop even if the joiner is never dropped; the expectations below
    // then fail instead of the test hanging.
    while (host.session()->waitingPlayers() && NowMs() - start < 60000) {
        AdvanceMs(50);
        host.step();
        client.step();
        Exchange(host, 0, client, 1);
        // After the first 500 ms the host must have heard from player 1 within the last 1500 ms.
        // Otherwise the drop could come from silence and the test would pass for the wrong reason.
        if (host.session()->waitingPlayers() && NowMs() - start > 500) {
            ASSERT_LT(NowMs() - host.packetEngine()->lastReceiveTime(1), 1500) << "it answers each please-wait";
        }
    }
    EXPECT_EQ(host.session()->waitingPlayers(), 0) << "it lost its place";
    EXPECT_EQ(client.session()->clientStage(), SM::eSendDetails);
    // Twice 5000 ms is 10 s, well under the 40 s that a single handshake stage may last.
    EXPECT_LE(NowMs() - start, 2 * kSetup) << "not the handshake's 40 s a stage";
    EXPECT_EQ(host.session()->players(), 0b1);
    EXPECT_EQ(host.disconnected & PlayerBit(1), PlayerBit(1));
}

TEST_F(SessionRules, AFloodOfGuaranteedMessagesForOnePlayerDropsThatPlayerNotTheSession) {
    // Players 1 and 2 in the host's session; 1 acknowledges nothing.
    host.session()->setLocalIndex(1);
    // Each setLocalIndex adds that index to the session's players, and becomeHost comes last to
    // make this console player 0. The mask is then 0b111, and 0b101 once player 1 is gone.
    host.session()->setLocalIndex(2);
    host.session()->becomeHost();
    host.enterState(eNetStateHosting);
    const std::uint8_t message[4] = {0xA5, 0x5A, 0xA5, 0x5A};
    int queued = 0;
    // A send returns 0 when nothing was queued, so the sum counts the accepted messages. The 5000
    // tries must stay above kMaxGuaranteedPerPlayer for the limit to be reached.
    for (int i = 0; i < 5000; ++i) queued += host.sendGuaranteedUnordered(PlayerBit(1), message, 32) != 0;
    EXPECT_EQ(queued, static_cast<int>(kMaxGuaranteedPerPlayer)) << "no more for a player that lets them pile up";
    EXPECT_EQ(host.packetEngine()->overrun(), PlayerBit(1));
    EXPECT_FALSE(host.packetEngine()->outOfMemory());
    // One record for both players is still accepted because player 2 has room. It is also the
    // record that must remain queued for 2 after 1 is dropped.
    EXPECT_NE(host.sendGuaranteedUnordered(PlayerBit(1) | PlayerBit(2), message, 32), 0u) << "still for the others";
    AdvanceMs(10);
    // Sending only marks the player as overrun; the drop happens in the step, which also clears
    // the mark and the player's queue.
    host.step();
    EXPECT_EQ(host.error(), 0) << "the session goes on";
    EXPECT_EQ(host.session()->players(), 0b101) << "the player is dropped";
    EXPECT_EQ(host.disconnected, PlayerBit(1));
    EXPECT_EQ(host.packetEngine()->overrun(), 0);
    EXPECT_EQ(host.packetEngine()->guaranteedQueued(1), 0u);
    EXPECT_GE(host.packetEngine()->guaranteedQueued(2), 1u);
}

TEST_F(SessionRules, AMessageThatDoesNotReadChangesNothing) {
    // Sender, stage and index are all acceptable here, so the 3 extra bits are the only ground for
    // refusing it.
    Give(client, 0, EP::JoinBegin{4}, 3);  // trailing bits
    EXPECT_EQ(client.session()->clientStage(), SM::eWaitingJoinBegin);
    EXPECT_FALSE(client.session()->hasLocalPlayerIndex());
    // Indices run from 0 to 15, so 16 is the first one outside.
    Give(client, 0, EP::JoinBegin{16});
    EXPECT_FALSE(client.session()->hasLocalPlayerIndex()) << "not an index of the session";
    Give(client, 0, EP::JoinBegin{0});
    EXPECT_FALSE(client.session()->hasLocalPlayerIndex()) << "the host's own";
    EP::PlayerKickNotification kick;
    kick.index = 20;
    Give(client, 0, kick);
    EXPECT_EQ(client.error(), 0);
    EP::AddPlayer add;
    add.index = 17;
    Give(client, 0, add);
    EXPECT_EQ(client.session()->players(), 0);
}

namespace {

// The net clock wraps: a stage begun just before the wrap still times out
// 40 s later, across it, and no deadline sum overflows on the way.
TEST_F(SessionRules, AStageBegunBeforeTheNetClockWrapsTimesOutAcrossIt) {
    const std::uint8_t address[4] = {127, 0, 0, 1};
    host.enterState(eNetStateHosting);
    host.session()->addWaitingPlayer(1, address, 2000);
    const std::int32_t begun = INT32_MAX - 100;
    host.session()->update(begun);
    ASSERT_EQ(host.session()->hostStage(), 2) << "the join began";
    ASSERT_EQ(host.session()->joiner(), 1);
    // The sum is made in unsigned arithmetic, where wrapping is defined; a signed overflow would
    // be undefined. From INT32_MAX - 100, 101 ms later is INT32_MIN.
    const auto later = [&](std::int32_t ms) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(begun) + static_cast<std::uint32_t>(ms));
    };
    // The time is passed in directly, so the test can jump. With the 40 s limit this is 39 s after
    // the start, a negative clock value, which a plain comparison with the start would misjudge.
    host.session()->update(later(SM::kStageTimeoutMs - 1000));
    EXPECT_EQ(host.session()->joiner(), 1) << "not yet past its deadline, though the clock has wrapped";
    host.session()->update(later(SM::kStageTimeoutMs + 1000));
    EXPECT_NE(host.session()->joiner(), 1) << "past it: the silent joiner is dropped";
}

}  // namespace

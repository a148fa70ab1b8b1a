// What the game gives the network library: who hosts, the leave order,
// the message rows, the player states and the session listener.

#include "core/bit_stream.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_hooks.h"
#include "multiplayer/net_game_messages.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/net_player_state.h"
#include "multiplayer/net_session_listener.h"
#include "multiplayer/placeholder_net_game.h"
#include "platform/kernel/clock_source.h"
#include "tnet/game_message_table.h"
#include "tnet/net_game_ep.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_messenger.h"
#include "tnet/net_time.h"

#include <gtest/gtest.h>

namespace {

// A game message of id behind its 6-bit frame.
struct Frame {
    std::uint8_t bytes[4] = {};
    // The stream works on the frame's own bytes, so the Frame must outlive it. That is why the
    // tests below keep each frame in a named variable.
    cBitStream stream() { return cBitStream(bytes, sizeof bytes); }
    explicit Frame(int id) {
        cBitStream w(bytes, sizeof bytes);
        // The range sets the width of the id: 0 to kGameMessageIdMax takes 6 bits. A writer with
        // another range would shift all that the dispatcher reads. The bytes start at zero, so
        // whatever follows the id is zero bits.
        w.WriteRanged(id, 0, kGameMessageIdMax);
    }
};

}  // namespace

TEST(NetGameSide, EveryRowReadsNothingAndRecordsWhatItGot) {
    InstallNetGameHooks();
    NetClearReceivedGameMessages();
    const int ids[] = {1, 2, 3, 8, 10, 11, 12, 14, 16, 17, 18, 19, 20, 21, 23, 24, 28, 29, 31, 32, 33};
    std::uint32_t seq = 100;
    for (int id : ids) {
        Frame f(id);
        cBitStream s = f.stream();
        // The dispatcher takes the id off the stream itself. A position still at 6 afterwards
        // shows that the row's handler read no payload.
        DispatchGameMessage(seq++, 3, s);
        EXPECT_EQ(s.Position(), 6u) << id << ": nothing past the id";
    }
    // An assert, because the loop below uses the same index for the records and for ids.
    ASSERT_EQ(NetReceivedGameMessageCount(), static_cast<int>(std::size(ids)));
    for (int i = 0; i < NetReceivedGameMessageCount(); ++i) {
        sNetReceivedGameMessage m = NetReceivedGameMessage(i);
        EXPECT_EQ(m.id, ids[i]);
        EXPECT_EQ(m.player, 3);
        // Records keep the order of dispatch: id 1 came with sequence 100 and id 33, the last of
        // the 21, with 120.
        EXPECT_EQ(m.seq, 100 + i);
    }
    // The host's messages come only from player 0; 15 and 34 act in their unpack.
    NetClearReceivedGameMessages();
    // Each of these is dispatched as if from client 3 and must be dropped before it is recorded,
    // including 15 and 34.
    for (int id : {9, 13, 15, 22, 25, 26, 27, 30, 34}) {
        Frame f(id);
        cBitStream s = f.stream();
        DispatchGameMessage(1, 3, s);
    }
    EXPECT_EQ(NetReceivedGameMessageCount(), 0) << "not from a client";
    // The same kind of message from player 0 is taken. Id 9 keeps its sequence 7, while 15 is
    // recorded by its unpack, which notes -1 in its place.
    for (int id : {9, 15, 34}) {
        Frame f(id);
        cBitStream s = f.stream();
        DispatchGameMessage(7, 0, s);
    }
    ASSERT_EQ(NetReceivedGameMessageCount(), 3);
    EXPECT_EQ(NetReceivedGameMessage(0).seq, 7);
    EXPECT_EQ(NetReceivedGameMessage(1).id, 15);
    EXPECT_EQ(NetReceivedGameMessage(1).seq, -1) << "recorded by its unpack";
    EXPECT_EQ(NetReceivedGameMessage(2).id, 34);
    sNetFlowGameOver over;
    EXPECT_EQ(over.getId(0), 26);
}

TEST(NetGameSide, IsHostFollowsTheSession) {
    cNetGameSession& s = GetNetGameSession();
    s.start();
    s.hostPlaceholderGame();
    EXPECT_TRUE(IsHost());
    EXPECT_TRUE(s.netGame()->isLinkUp());
    EXPECT_NE(s.messenger(), nullptr);
    // Joining straight from hosting, with no disconnect between, is enough to change what IsHost()
    // answers.
    s.joinPlaceholderGame();
    EXPECT_FALSE(IsHost());
    s.disconnect();
    // messenger() is null once disconnected, so code that runs after a disconnect has to check it.
    EXPECT_EQ(s.messenger(), nullptr);
    s.stop();
}

TEST(NetGameSide, TheLeaveOrderEndsTheGameOrIsKeptWhileALevelLoads) {
    cNetGameSession& session = GetNetGameSession();
    session.start();
    cNetGameFlow& flow = GetNetGameFlow();
    session.joinPlaceholderGame();
    cNetGame* game = session.netGame();
    std::uint8_t bytes[4] = {};
    // The bit count returned here goes with the bytes into each receive call below.
    std::uint32_t bits = sNetGameEP::build(sNetGameEP::LeaveGame{}, bytes, sizeof bytes);

    flow.enterLoadingLevel();
    ASSERT_EQ(flow.getState(), cNetGameFlow::eLoadingLevel);
    cBitStream s(bytes, sizeof bytes);
    // The third argument is the sender, here player 0, the host. During a level load the order is
    // accepted, with result 1, but it only sets hostEnded(); the flow stays in its loading state.
    EXPECT_EQ(game->session()->receiveEndpointMessage(eNetGameEP_leaveGame, 2, 0, s, bits), 1);
    EXPECT_TRUE(session.hostEnded());
    EXPECT_EQ(flow.getState(), cNetGameFlow::eLoadingLevel);

    flow.enterGame();
    flow.reset();
    flow.enterGame();
    // Reading moves a stream's position, so each delivery of the same bytes gets a new stream.
    cBitStream again(bytes, sizeof bytes);
    game->session()->receiveEndpointMessage(eNetGameEP_leaveGame, 6, 0, again, bits);
    EXPECT_EQ(flow.getState(), cNetGameFlow::eEndScores);

    flow.reset();
    cBitStream fromPeer(bytes, sizeof bytes);
    game->session()->receiveEndpointMessage(eNetGameEP_leaveGame, 10, 2, fromPeer, bits);
    EXPECT_EQ(flow.getState(), cNetGameFlow::eIdle) << "only the host gives it";
    session.stop();
}

TEST(NetGameSide, SixteenPlayerStatesRegisterAndStampWhatArrives) {
    cPlaceholderNetGame game;
    game.reset();
    cNetMessenger messenger(&game);
    RegisterNetPlayerStates(messenger);
    // One record for each of the sixteen player indices, registered whether or not anyone has
    // joined.
    EXPECT_EQ(messenger.recordCount(), 16u);
    ClearPlayerStateSequences();
    cNetPlayerState& state = GetNetPlayerState(4);
    state.clear();
    Frame f(0);
    cBitStream s = f.stream();
    // The dispatcher is bypassed here, so the 6 id bits it would have read are skipped by hand.
    s.SetPosition(6);
    ApplyPlayerStateMessage(3, 4, s);
    EXPECT_TRUE(state.isFresh());
    EXPECT_EQ(state.arrivalTime(), static_cast<std::int32_t>(GetNetTimeMs()));
    // Without this the second isFresh() check would pass on the mark left by the first message.
    state.markSeen();
    // A tenth of the clock rate in cycles is 0.1 s, which gives the interval of 100 expected
    // below.
    ClockSourceAdvance(kBusClockHz / 10);  // 100 ms
    ApplyPlayerStateMessage(4, 4, s);
    EXPECT_TRUE(state.isFresh());
    EXPECT_EQ(state.averageInterval(), 100);
    // No time has passed since the last message, so if this one were taken, an interval of 0 would
    // pull the average below 100.
    ApplyPlayerStateMessage(4, 4, s);
    EXPECT_EQ(state.averageInterval(), 100) << "the same sequence again is stale";

    cNetGameSessionListener listener;
    listener.onPlayerJoined(4);
    EXPECT_EQ(listener.joinedPlayers(), 1 << 4);
    EXPECT_EQ(listener.messageTime(4), 0);
    listener.onSessionClosed();
    // Sequence 4 was the last one applied. If it were kept, message 4 of the next session would be
    // dropped as stale.
    EXPECT_EQ(PlayerStateSequence(4), 0u) << "the listener forgets the applied sequences";
    EXPECT_EQ(listener.closedCount(), 1);
    listener.onPlayerJoined(4);
    // Removal clears the player's bit and also the fresh mark of the state, so whoever takes index
    // 4 next doesn't start with the old player's data.
    listener.onPlayerRemoved(4);
    EXPECT_EQ(listener.joinedPlayers(), 0);
    EXPECT_FALSE(state.isFresh());
    SetPlayerStateRecords(nullptr);
}

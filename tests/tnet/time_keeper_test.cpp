// Round-trip times: the ping rounds, answers and the averages.

#include "net_test_game.h"

#include "tnet/net_game_ep.h"
#include "tnet/net_game_session_management.h"
#include "tnet/packet_engine.h"
#include "tnet/player_mask.h"
#include "tnet/time_keeper.h"

#include <gtest/gtest.h>

namespace {

// A host with all 16 players in its session.
void FillSession(TestNetGame& g) {
    // Starts at 1 because becomeHost supplies player 0. It has to come after the loop, since each
    // setLocalIndex also changes which index is the local one.
    for (int i = 1; i < kNetMaxPlayers; ++i) g.session()->setLocalIndex(i);
    g.session()->becomeHost();
}

// The players the last ping round pinged (0 when it sent none).
std::uint16_t Round(TestNetGame& g) {
    // A round is recognised by a new sequence number on the newest guaranteed record, whose player
    // mask is the group pinged. Nothing else may queue a guaranteed message between the two looks.
    const cGuaranteedRecord* before = g.packetEngine()->newestGuaranteed();
    std::uint32_t seq = before ? before->seq : 0;
    AdvanceMs(cTimeKeeper::kRoundMs);
    g.timeKeeper()->update();
    const cGuaranteedRecord* r = g.packetEngine()->newestGuaranteed();
    return r && r->seq != seq ? r->players : 0;
}

// Plays the given player's answer to the ping sent at `time`; that time is what ties an answer to
// its sample. The result is 1 for any ping handled, even if no sample matches.
int Answer(TestNetGame& g, int player, std::int32_t time) {
    std::uint8_t bytes[16] = {};
    std::uint32_t bits = sNetGameEP::build(sNetGameEP::Ping{time, true, 0}, bytes, sizeof bytes);
    cBitStream s(bytes, sizeof bytes);
    return g.timeKeeper()->receivePing(eNetGameEP_ping, 0, player, s, bits);
}

// Four consecutive indices, wrapping at 16: a start of 14 gives 14, 15, 0 and 1.
std::uint16_t Group(int start) {
    std::uint16_t m = 0;
    for (int i = 0; i < 4; ++i) m = static_cast<std::uint16_t>(m | PlayerBit((start + i) % 16));
    return m;
}

}  // namespace

TEST(TimeKeeper, RoundsPingFourIndicesAtATimeInTheirOrder) {
    TestNetGame g;
    g.reset();
    FillSession(g);
    // Each start is 6 further on, modulo 16: 12 is followed by 18 - 16 = 2. Only even starts
    // occur, so the ninth round is back at 0.
    for (int start : {0, 6, 12, 2, 8, 14, 4, 10, 0}) {
        SCOPED_TRACE(start);
        EXPECT_EQ(Round(g), static_cast<std::uint16_t>(Group(start) & ~PlayerBit(0))) << "never the local player";
    }
    AdvanceMs(100);
    g.timeKeeper()->update();
    // Nine rounds at 3 each make 27, which is 11 modulo 16. A tenth round would have moved it on.
    EXPECT_EQ(g.timeKeeper()->rotation(), 27 % 16) << "not again within 600 ms";
}

TEST(TimeKeeper, AJoinedPlayerIsPingedInTheNextRound) {
    TestNetGame g;
    g.reset();
    g.session()->setLocalIndex(13);
    g.session()->becomeHost();
    EXPECT_EQ(Round(g), 0) << "13 is not in the group of 0";
    g.timeKeeper()->requestPing(13);
    EXPECT_EQ(Round(g), PlayerBit(13)) << "nor in the group of 6, but it asked";
    // The request is used up by the round that served it.
    EXPECT_EQ(g.timeKeeper()->pingNow(), 0);
}

TEST(TimeKeeper, AnswersMakeTheAverages) {
    TestNetGame g;
    g.reset();
    g.session()->setLocalIndex(1);
    g.session()->setLocalIndex(2);
    g.session()->becomeHost();
    g.timeKeeper()->requestPing(1);
    g.timeKeeper()->requestPing(2);
    AdvanceMs(cTimeKeeper::kRoundMs);
    g.timeKeeper()->update();
    std::int32_t sent = g.timeKeeper()->sample(1, 0).sentTime;
    ASSERT_NE(sent, 0);
    AdvanceMs(1);
    EXPECT_EQ(Answer(g, 1, sent), 1);
    EXPECT_EQ(g.timeKeeper()->sample(1, 0).roundTrip, 1);
    // An answer only fills in the sample; the average is worked out by the next round's update.
    // That round pings another group, so slot 0 of players 1 and 2 stays as it is.
    AdvanceMs(cTimeKeeper::kRoundMs);
    g.timeKeeper()->update();
    EXPECT_EQ(g.timeKeeper()->averageLatency(1), 0) << "1 ms counts as 0, half rounded down";
    EXPECT_EQ(g.timeKeeper()->averageLatency(2), 0) << "never answered";
    EXPECT_EQ(g.timeKeeper()->getAveragePing(), 0);

    // Player 2's answer comes a round later: half of that, and the only one counted.
    std::int32_t sent2 = g.timeKeeper()->sample(2, 0).sentTime;
    EXPECT_EQ(Answer(g, 2, sent2), 1);
    AdvanceMs(cTimeKeeper::kRoundMs);
    g.timeKeeper()->update();
    // Sent one round and 1 ms before the answer: with 600 ms rounds that is 601, and half of it
    // rounds down to 300. Player 1's average of 0 is left out of the overall figure, which would
    // otherwise be 150.
    std::int32_t rt = g.timeKeeper()->sample(2, 0).roundTrip;
    EXPECT_GT(rt, 0);
    EXPECT_EQ(g.timeKeeper()->averageLatency(2), rt / 2);
    std::int32_t out = -1;
    EXPECT_EQ(g.timeKeeper()->getAveragePing(&out), rt / 2);
    EXPECT_EQ(out, rt / 2);
}

TEST(TimeKeeper, AnAnswerOlderThanTheLastEightPingsMatchesNothing) {
    TestNetGame g;
    g.reset();
    g.session()->setLocalIndex(1);
    g.session()->becomeHost();
    std::int32_t first = 0;
    for (int i = 0; i < 9; ++i) {
        // Player 1 is in only some of the groups, so it is requested each time to get a ping in
        // all nine rounds.
        g.timeKeeper()->requestPing(1);
        AdvanceMs(cTimeKeeper::kRoundMs);
        g.timeKeeper()->update();
        // The time is saved at once, because the ninth ping reuses the slot of the first.
        if (i == 0) first = g.timeKeeper()->sample(1, 0).sentTime;
    }
    EXPECT_EQ(Answer(g, 1, first), 1) << "a ping, handled";
    // A round trip of 0 marks a sample without an answer, so all eight must still hold it.
    for (int s = 0; s < cTimeKeeper::kSamples; ++s) EXPECT_EQ(g.timeKeeper()->sample(1, s).roundTrip, 0);
}

TEST(TimeKeeper, ARequestIsAnsweredAtOnceToItsSenderAlone) {
    TestNetGame g;
    g.reset();
    g.session()->setLocalIndex(3);
    std::uint8_t bytes[16] = {};
    std::uint32_t bits = sNetGameEP::build(sNetGameEP::Ping{1234, false, 0}, bytes, sizeof bytes);
    cBitStream s(bytes, sizeof bytes);
    // The clock is read just before the request is handled and does not advance in between, so the
    // delta can be checked exactly: the asker's time minus this console's.
    std::int32_t now = NowMs();
    EXPECT_EQ(g.timeKeeper()->receivePing(eNetGameEP_ping, 0, 5, s, bits), 1);
    const cGuaranteedRecord* r = g.packetEngine()->newestGuaranteed();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->players, PlayerBit(5));
    // The answer is read back from the queued record itself, with no update or step in between,
    // which shows that receivePing queued it directly.
    cBitStream answer(r->copy, (r->bits + 7) / 8);
    sNetGameEP::Ping p;
    ASSERT_EQ(sNetGameEP::read(p, answer, r->bits), 1);
    EXPECT_TRUE(p.answer);
    EXPECT_EQ(p.time, 1234);
    EXPECT_EQ(p.delta, 1234 - now);

    std::uint8_t other[4] = {};
    std::uint32_t otherBits = sNetGameEP::build(sNetGameEP::LeaveGame{}, other, sizeof other);
    cBitStream o(other, sizeof other);
    EXPECT_EQ(g.timeKeeper()->receivePing(eNetGameEP_leaveGame, 0, 5, o, otherBits), 0) << "not a ping";
}

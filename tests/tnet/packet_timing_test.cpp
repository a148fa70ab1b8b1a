// When packets go out: the 50 and 83 ms gaps, stream data at once, the
// 250 ms resend rhythm and the acknowledgements' life.

#include "net_test_game.h"

#include "tnet/packet_engine.h"

#include <gtest/gtest.h>

namespace {

const std::uint8_t kData[4] = {0x12, 0x34, 0x56, 0x78};

// Steps the game every ms up to `until` ms from now; the times (relative
// to `base`) at which a packet went to player 1.
std::vector<std::int32_t> SendTimes(TestNetGame& g, std::int32_t base, std::int32_t until,
                                    void (*during)(TestNetGame&, std::int32_t) = nullptr) {
    std::vector<std::int32_t> times;
    std::int32_t end = NowMs() + until;
    while (NowMs() < end) {
        AdvanceMs(1);
        if (during) during(g, NowMs() - base);
        g.step();
        for (const SentPacket& p : g.take(1)) times.push_back(p.time - base);
    }
    return times;
}

}  // namespace

TEST(PacketTiming, GuaranteedDataWaits50MsAfterThePreviousPacket) {
    TestNetGame g;
    g.reset();
    std::int32_t t = NowMs();
    g.sendGuaranteedInOrder(2, kData, 16);
    std::vector<std::int32_t> times = SendTimes(g, t, 60);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(times[0], 50);
    g.sendGuaranteedInOrder(2, kData, 16);
    times = SendTimes(g, t, 60);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(times[0], 100) << "50 ms after the packet before";
}

TEST(PacketTiming, UnguaranteedDataAloneWaits83Ms) {
    TestNetGame g;
    g.reset();
    std::int32_t t = NowMs();
    g.sendUnguaranteed(2, kData, 16);
    std::vector<std::int32_t> times = SendTimes(g, t, 100);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(times[0], 83);
}

TEST(PacketTiming, StreamDataGoesAtOnceWithEveryGuaranteedMessage) {
    TestNetGame g;
    TestNetGame peer;
    g.reset();
    peer.reset();
    std::int32_t t = NowMs();
    g.sendGuaranteedInOrder(2, kData, 16);
    ASSERT_EQ(SendTimes(g, t, 50), std::vector<std::int32_t>{50});
    g.sendGuaranteedInOrder(2, kData + 2, 16);  // due at once, but the gap holds it
    g.sendStream(2, kData, 8);
    AdvanceMs(1);
    g.step();
    std::vector<SentPacket> out = g.take(1);
    ASSERT_EQ(out.size(), 1u) << "1 ms after the last packet";
    peer.deliver(1, out[0].bytes);
    int guaranteed = 0;
    int stream = 0;
    for (const Delivery& d : peer.delivered) {
        guaranteed += d.what == 'g';
        stream += d.what == 's';
    }
    EXPECT_EQ(guaranteed, 2) << "both guaranteed messages, the one not yet due again included";
    EXPECT_EQ(stream, 1);
}

TEST(PacketTiming, ResendsKeepA250MsRhythm) {
    TestNetGame g;
    g.reset();
    AdvanceMs(100);
    std::int32_t t = NowMs();
    g.sendGuaranteedInOrder(2, kData, 16);
    EXPECT_EQ(SendTimes(g, t, 760), (std::vector<std::int32_t>{1, 251, 501, 751}));

    // Late updates do not move the schedule.
    TestNetGame late;
    late.reset();
    AdvanceMs(100);
    t = NowMs();
    late.sendGuaranteedInOrder(2, kData, 16);
    AdvanceMs(10);
    late.step();
    AdvanceMs(290);
    late.step();  // at 300, due since 250
    std::vector<std::int32_t> times;
    for (const SentPacket& p : late.take(1)) times.push_back(p.time - t);
    std::vector<std::int32_t> rest = SendTimes(late, t, 220);
    for (std::int32_t r : rest) times.push_back(r);
    EXPECT_EQ(times, (std::vector<std::int32_t>{10, 300, 501}));
}

TEST(PacketTiming, AnEarlySendStartsANewRhythm) {
    TestNetGame g;
    g.reset();
    AdvanceMs(100);
    std::int32_t t = NowMs();
    g.sendGuaranteedInOrder(2, kData, 16);
    auto streamAt100 = [](TestNetGame& game, std::int32_t at) {
        if (at == 100) game.sendStream(2, kData, 8);
    };
    // The stream record is queued at 100 and forces a packet at 101.
    std::vector<std::int32_t> times = SendTimes(g, t, 400, streamAt100);
    EXPECT_EQ(times, (std::vector<std::int32_t>{1, 101, 352}));
}

TEST(PacketTiming, AcknowledgementsRepeatEvery100MsUntil166MsAfterTheLastCopy) {
    TestNetGame sender;
    TestNetGame receiver;
    sender.reset();
    receiver.reset();
    sender.sendGuaranteedInOrder(2, kData, 16);
    AdvanceMs(60);
    sender.step();
    std::vector<SentPacket> out = sender.take(1);
    ASSERT_EQ(out.size(), 1u);
    AdvanceMs(200);
    std::int32_t r = NowMs();
    receiver.deliver(1, out[0].bytes);
    EXPECT_EQ(SendTimes(receiver, r, 600), (std::vector<std::int32_t>{1, 102, 203}));

    // A second copy gives it 166 ms more, from that copy.
    receiver.deliver(1, out[0].bytes);
    r = NowMs();
    EXPECT_EQ(SendTimes(receiver, r, 600), (std::vector<std::int32_t>{1, 102, 203}));
    int delivered = 0;
    for (const Delivery& d : receiver.delivered) delivered += d.what == 'g';
    EXPECT_EQ(delivered, 1) << "acknowledged twice, delivered once";
}

// Only 100 guaranteed records are looked at for a player. When the
// acknowledgements of those come in while nothing is due (the next resend
// is 250 ms away), the 101st, due since it was queued, goes with the next
// update.
TEST(PacketTiming, ARecordBeyondTheCandidatesGoesOnceTheOnesBeforeItAreAcknowledged) {
    TestNetGame g;
    TestNetGame peer;
    g.reset();
    peer.reset();
    AdvanceMs(100);
    std::int32_t t = NowMs();
    for (int i = 0; i < 101; ++i) g.sendGuaranteedInOrder(2, kData, 16);
    std::vector<std::int32_t> times;
    std::vector<Bytes> acks;
    for (int ms = 1; ms <= 120; ++ms) {
        AdvanceMs(1);
        g.step();
        for (const SentPacket& p : g.take(1)) {
            times.push_back(p.time - t);
            peer.deliver(0, p.bytes);
        }
        peer.step();
        for (const SentPacket& p : peer.take(0)) acks.push_back(p.bytes);
        // The acknowledgements come in at 70 ms, as if late.
        if (ms >= 70) {
            for (const Bytes& a : acks) g.deliver(1, a);
            acks.clear();
        }
    }
    EXPECT_EQ(times, (std::vector<std::int32_t>{1, 71}));
    std::size_t got = 0;
    for (const Delivery& d : peer.delivered) got += d.what == 'g';
    EXPECT_EQ(got, 101u);
}

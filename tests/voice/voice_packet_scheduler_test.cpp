// The voice packet scheduler: send rounds, the receiving side's order and
// hold, the checks on peers' messages, and the route tables.

#include "voice/voice_packet_scheduler.h"

#include "core/bit_stream.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_stream_relay.h"
#include "tnet/net_test_game.h"
#include "tnet/net_warn.h"
#include "voice/voice_route_table.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Records each delivered packet by talker, first voice byte and length. The test messages are
// filled with their sequence number, so the first byte tells which packet came out; -1 marks an
// empty one.
struct Heard : cVoiceStreamSink {
    void receiveStream(int talker, const std::uint8_t* bytes, std::int32_t length) override {
        got.push_back({talker, length > 0 ? bytes[0] : -1, length});
    }
    struct Item {
        int talker;
        int first;
        int length;
    };
    std::vector<Item> got;
};

struct Sent {
    std::int32_t time;
    int player;
    std::uint16_t route;
    std::uint16_t direct;
    std::uint32_t bits;
};

class VoiceScheduler : public ::testing::Test {
protected:
    void SetUp() override {
        NetWarnSetEnabled(false);
        a.reset();
        b.reset();
        a.session()->setLocalIndex(0);
        b.session()->setLocalIndex(1);
        if (NowMs() < 1000) AdvanceMs(1000 - NowMs());
        a.step();
        b.step();
        sender.reset();
        receiver.reset();
        receiver.setReceiver(&heard);
    }
    void TearDown() override { NetWarnSetEnabled(true); }

    // One update of the sender now; what it sent, decoded at b.
    // Times are the scheduler's (the packet engine sends on its next update).
    void updateNow() {
        a.step();
        const std::uint32_t before = sender.counts().sent;
        sender.update(a.now());
        // One time is noted for each message the update sent, taken from the growth of the sent
        // count, because the packets themselves are collected only after the next a.step().
        for (std::uint32_t i = before; i < sender.counts().sent; ++i) sendTimes.push_back(a.now());
        a.step();
        for (const SentPacket& p : a.take()) {
            b.delivered.clear();
            b.deliver(0, p.bytes);
            for (const Delivery& d : b.delivered) {
                if (d.what != 's') continue;
                cBitStream r(const_cast<std::uint8_t*>(d.data.data()), static_cast<std::uint32_t>(d.data.size()));
                // The next decoded message takes the time at the same index, so sent and sendTimes
                // must be cleared together; at() throws if more messages are decoded than were
                // counted as sent.
                Sent s{sendTimes.at(sent.size()), p.player, 0, 0, d.bits};
                r.ReadBits(8);
                s.route = static_cast<std::uint16_t>(r.ReadBits(16));
                s.direct = static_cast<std::uint16_t>(r.ReadBits(16));
                sent.push_back(s);
            }
        }
    }
    void tick() {
        AdvanceMs(10);
        updateNow();
    }
    // Ticks are 10 ms apart, so send times come in steps of 10 and the loop can pass the given
    // time by up to 9 ms.
    void runUntil(std::int32_t time) {
        while (NowMs() < time) tick();
    }
    void queue(std::uint16_t mask, int bytes = 80) {
        std::vector<std::uint8_t> data(static_cast<std::size_t>(bytes), 0x5A);
        sender.queueOutgoing(mask, data.data(), bytes);
    }

    // A voice message from `talker` to the receiver (player 1) as the
    // scheduler writes it; sequence - gap is its previous sequence.
    static std::vector<std::uint8_t> message(int talker, std::int32_t sequence, std::int32_t prev, int voiceBytes,
                                             std::uint32_t& bits) {
        std::vector<std::uint8_t> buffer(400, 0);
        cBitStream w(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        w.WriteBits(static_cast<std::uint32_t>(talker), 8);
        w.WriteBits(1u << 1, 16);
        // The remainder keeps the shift within the 16-bit mask for bad talkers too: 200 gives bit
        // 8.
        w.WriteBits(1u << talker % 16, 16);
        w.WriteVarUInt(static_cast<std::uint32_t>(sequence));
        // A prev of -1 gives a gap one larger than the sequence: 6 - (-1) = 7, and 6 - 7 leads
        // back to -1, no predecessor.
        w.WriteVarUInt(static_cast<std::uint32_t>(sequence - prev));
        std::vector<std::uint8_t> voice(static_cast<std::size_t>(voiceBytes), static_cast<std::uint8_t>(sequence));
        w.WriteBytes(voice.data(), static_cast<std::uint32_t>(voiceBytes) * 8);
        bits = w.Position();
        return buffer;
    }
    // Hands the receiver a message that arrives from the given player. The talker is the same
    // player unless a test names another, which is how a peer speaking for someone else is made.
    void feed(int player, std::int32_t sequence, std::int32_t prev, int voiceBytes = 8, int talker = -1) {
        std::uint32_t bits = 0;
        std::vector<std::uint8_t> m = message(talker < 0 ? player : talker, sequence, prev, voiceBytes, bits);
        cBitStream r(m.data(), static_cast<std::uint32_t>(m.size()));
        receiver.receive(0, 0, player, r, bits);
    }
    void step(std::int32_t ms) {
        AdvanceMs(ms);
        b.step();
        receiver.update(b.now());
    }
    std::vector<int> firsts() const {
        std::vector<int> out;
        for (const Heard::Item& i : heard.got) out.push_back(i.first);
        return out;
    }

    // The relays are given the addresses of the games and the schedulers those of the relays, so
    // this order builds each object before its user and destroys it after.
    TestNetGame a;
    TestNetGame b;
    cNetStreamRelay outRelay{&a};
    cNetStreamRelay inRelay{&b};
    cVoicePacketScheduler sender{&outRelay};
    cVoicePacketScheduler receiver{&inRelay};
    Heard heard;
    std::vector<Sent> sent;
    std::vector<std::int32_t> sendTimes;
};

}  // namespace

TEST_F(VoiceScheduler, APacketReachesOneMoreAddresseeEachRoundAndExpiresAfterASecond) {
    struct Case {
        std::uint16_t mask;
        std::vector<int> players;
        std::vector<std::int32_t> at;  // after the queueing
    } cases[] = {
        {0x000E, {1, 2, 3}, {0, 210, 410}},
        {0x007E, {1, 2, 3, 4, 5}, {0, 210, 410, 610, 810}},
    };
    // Mask 0x007E names players 1 to 6. Rounds at 0, 210, 410, 610 and 810 ms reach five of them,
    // and the packet passes its one second before a round for player 6.
    for (const Case& c : cases) {
        sender.reset();
        sent.clear();
        sendTimes.clear();
        const std::int32_t start = NowMs();
        queue(c.mask);
        updateNow();
        runUntil(start + 1500);
        std::vector<int> players;
        std::vector<std::int32_t> at;
        for (const Sent& s : sent) {
            players.push_back(s.player);
            at.push_back(s.time - start);
        }
        EXPECT_EQ(players, c.players) << "mask " << c.mask;
        EXPECT_EQ(at, c.at) << "mask " << c.mask;
        EXPECT_EQ(sender.activePackets(), 0) << "sent to all or expired";
    }
    EXPECT_EQ(sender.counts().expired, 1u) << "the sixth addressee was never reached";
}

TEST_F(VoiceScheduler, AfterAnEmptyRoundTheNextPacketGoesAtOnce) {
    queue(0x0002);
    tick();
    ASSERT_EQ(sendTimes.size(), 1u);
    runUntil(NowMs() + 300);  // a round with nothing to send
    queue(0x0002);
    const std::int32_t queued = NowMs();
    tick();
    ASSERT_EQ(sendTimes.size(), 2u);
    // The packet leaves on the first 10 ms tick after queueing and does not wait for another round
    // to end.
    EXPECT_EQ(sendTimes[1], queued + 10);
}

TEST_F(VoiceScheduler, ASixthOutgoingPacketDropsTheOldest) {
    // No update runs between the calls, so nothing is sent and all six compete for the five
    // places.
    for (int i = 0; i < 6; ++i) queue(0x0002);
    EXPECT_EQ(sender.activePackets(), 5);
    EXPECT_EQ(sender.counts().pushedOut, 1u);
}

TEST_F(VoiceScheduler, RouteAndDirectMasksFollowTheSessionsRoutes) {
    // Each call adds its index to the session's players, 0x3F for 0 to 5, and counting down leaves
    // 0 as the local one.
    for (int p = 5; p >= 0; --p) a.session()->setLocalIndex(p);
    ASSERT_EQ(a.session()->players(), 0x3F);
    queue(0x0012);  // {1, 4}
    runUntil(NowMs() + 400);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].player, 1);
    EXPECT_EQ(sent[0].route, 0x0012) << "4 is reached through 1";
    // Bit 0 is the sender itself. In the second half direct is 0x0005, bits 0 and 2, since 2 gets
    // its own message and player 1 need not pass it on.
    EXPECT_EQ(sent[0].direct, 0x0001);
    EXPECT_EQ(sent[1].player, 4);
    EXPECT_EQ(sent[1].route, 0x0010);
    sent.clear();
    sendTimes.clear();
    queue(0x0006);  // {1, 2}
    runUntil(NowMs() + 200);
    ASSERT_GE(sent.size(), 1u);
    EXPECT_EQ(sent[0].player, 1);
    EXPECT_EQ(sent[0].route, 0x0002);
    EXPECT_EQ(sent[0].direct, 0x0005) << "2 is reached directly";
}

TEST_F(VoiceScheduler, TheEighthPacketToOneAddresseeIs694Bits) {
    for (int i = 0; i < 8; ++i) {
        queue(0x0002);
        // Waiting 210 ms lets each packet go out in its own round before the next is queued, so
        // none is pushed out and eight messages result.
        runUntil(NowMs() + 210);
    }
    ASSERT_EQ(sent.size(), 8u);
    EXPECT_EQ(sent[7].bits, 694u) << "40 header, 7 sequence, 7 gap, 640 voice";
}

TEST_F(VoiceScheduler, EachTalkersPacketsComeOutInOrder) {
    feed(2, 6, -1);
    step(10);
    ASSERT_EQ(firsts(), (std::vector<int>{6})) << "no predecessor: at once";
    feed(2, 7, 6);
    feed(2, 9, 8);
    step(10);
    EXPECT_EQ(firsts(), (std::vector<int>{6, 7}));
    feed(2, 8, 7);
    step(10);
    EXPECT_EQ(firsts(), (std::vector<int>{6, 7, 8, 9})) << "8 and 9 together";
}

TEST_F(VoiceScheduler, APacketWaitsForItsPredecessorAtMostTheHold) {
    struct Case {
        const char* what;
        std::int32_t lastDelivered;  // -1: the first packet after a reset
    } cases[] = {{"9 without 8", 7}, {"the first after a reset", -1}};
    for (const Case& c : cases) {
        receiver.reset();
        heard.got.clear();
        if (c.lastDelivered >= 0) {
            feed(2, c.lastDelivered, -1);
            step(10);
            heard.got.clear();
        }
        // The second case names 0, which was never delivered after the reset, so it waits just as
        // 9 does for a missing 8.
        feed(2, 9, c.lastDelivered >= 0 ? 8 : 0);
        step(800);
        EXPECT_TRUE(heard.got.empty()) << c.what << ": waits";
        feed(2, 9, 8);
        EXPECT_EQ(receiver.waitingPackets(2), 1) << c.what << ": a second 9 while 9 waits is dropped";
        step(10);
        EXPECT_EQ(firsts(), (std::vector<int>{9})) << c.what << ": over 800 ms after it arrived";
        feed(2, 9, 8);
        step(10);
        EXPECT_EQ(heard.got.size(), 1u) << c.what << ": a second 9 after delivery is dropped";
    }
    // Two dropped repeats in each of the two cases; receiver.reset() does not clear the counts.
    EXPECT_EQ(receiver.counts().stale, 4u);
}

TEST_F(VoiceScheduler, PeersMessagesAreCheckedBeforeAnythingIsCopied) {
    struct Case {
        const char* what;
        int player;
        int talker;
        int voiceBytes;
        bool taken;
    } cases[] = {
        {"a whole message", 3, 3, 80, true},
        {"talker 16", 3, 16, 8, false},
        {"talker 200", 3, 200, 8, false},
        {"talking for another console", 3, 4, 8, false},
        {"voice over 256 bytes", 3, 3, 264, false},
        {"not whole frames", 3, 3, 9, false},
        {"256 bytes", 3, 3, 256, true},
    };
    for (const Case& c : cases) {
        heard.got.clear();
        receiver.reset();
        feed(c.player, 0, -1, c.voiceBytes, c.talker);
        step(10);
        EXPECT_EQ(heard.got.size(), c.taken ? 1u : 0u) << c.what;
    }
    EXPECT_EQ(receiver.counts().badTalker, 3u);
    EXPECT_EQ(receiver.counts().malformed, 2u);
    // Shorter than the header, and a gap cut short.
    std::uint8_t shortMessage[4] = {3, 0, 2, 0};
    cBitStream r(shortMessage, sizeof shortMessage);
    receiver.receive(0, 0, 3, r, 30);
    std::uint32_t bits = 0;
    std::vector<std::uint8_t> m = message(3, 5, 4, 0, bits);
    cBitStream cut(m.data(), static_cast<std::uint32_t>(m.size()));
    // With no voice the gap is the last field, so taking three bits off the length cuts into it.
    receiver.receive(0, 0, 3, cut, bits - 3);
    EXPECT_EQ(receiver.counts().malformed, 4u);
    EXPECT_EQ(receiver.waitingPackets(3), 0);
}

TEST_F(VoiceScheduler, AFullIncomingSetDeliversTheOldestTalkerEarly) {
    for (int i = 0; i < cVoicePacketScheduler::kIncoming; ++i) {
        feed(2 + i % 3, 10 + i, 100);  // every one waits for a lost predecessor
        AdvanceMs(1);
        b.step();
    }
    EXPECT_TRUE(heard.got.empty());
    // No receiver.update() runs in this test, so the early delivery happens inside receive(), when
    // it needs a place for the new packet.
    feed(5, 1, 0);
    ASSERT_FALSE(heard.got.empty());
    EXPECT_EQ(heard.got[0].talker, 2) << "talker 2's first packet arrived first";
    EXPECT_EQ(receiver.waitingPackets(5), 1);
}

TEST_F(VoiceScheduler, ALeavingTalkerLosesItsWaitingPacketsAndItsAddressees) {
    feed(2, 5, 3);
    queue(0x0006);
    receiver.removePlayer(2);
    EXPECT_EQ(receiver.waitingPackets(2), 0);
    EXPECT_EQ(receiver.lastDelivered(2), -1);
    sender.removePlayer(1);
    sender.removePlayer(2);
    EXPECT_EQ(sender.activePackets(), 0) << "a packet left with no addressee is released";
    // Longer than the 800 ms hold, so a packet of talker 2 left behind would show up here.
    step(1000);
    EXPECT_TRUE(heard.got.empty());
}

TEST(VoiceRouteTable, RoutesReachEveryoneWithinTheirHopsWithoutLoops) {
    for (int n = 1; n <= 16; ++n) {
        // Up to 5 consoles reach each other directly, up to 9 need at most two hops, and up to 16
        // at most three.
        const int most = n <= 5 ? 1 : n <= 9 ? 2 : 3;
        for (int f = 0; f < n; ++f) {
            std::set<int> hops;
            for (int t = 0; t < n; ++t) {
                if (f == t) {
                    // A console has no hop to itself, shown by 255, except that the table for a
                    // single console gives 0.
                    EXPECT_EQ(VoiceRouteNextHop(n, f, t), n == 1 ? 0 : 255) << n;
                    continue;
                }
                int at = f;
                int steps = 0;
                // The bound ends a walk that goes round in circles; it then stops short of t and
                // the check below fails.
                while (at != t && steps <= n) {
                    at = VoiceRouteNextHop(n, at, t);
                    ASSERT_LT(at, n) << n << ": " << f << " to " << t;
                    ++steps;
                }
                EXPECT_EQ(at, t) << n << ": " << f << " to " << t << " loops";
                EXPECT_LE(steps, most) << n << ": " << f << " to " << t;
                hops.insert(VoiceRouteNextHop(n, f, t));
            }
            EXPECT_LE(hops.size(), 4u) << n << ": row " << f;
        }
    }
    // With six consoles 0 reaches 4 through 1, the route that gives the mask 0x0012 in the
    // scheduler's route test.
    EXPECT_EQ(VoiceRouteNextHop(6, 0, 4), 1);
    EXPECT_EQ(VoiceRouteNextHop(6, 5, 3), 0);
}

TEST_F(VoiceScheduler, MutatedMessagesNeverCrashOrOverrun) {
    // A fixed seed makes each run mutate the same messages; the shift drops the low bits, which
    // repeat quickly in such a generator.
    std::uint32_t state = 12345;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    for (int round = 0; round < 3000; ++round) {
        std::uint32_t bits = 0;
        // Sequences run from 0 to 39 and the voice from 0 to 264 bytes in steps of 8, so the
        // largest lies just over the limit of 256.
        std::vector<std::uint8_t> m = message(2, static_cast<std::int32_t>(next() % 40), 3, 8 * (next() % 34), bits);
        for (std::uint32_t flips = next() % 6; flips > 0; --flips)
            m[next() % (bits / 8 + 1)] ^= static_cast<std::uint8_t>(1u << (next() % 8));
        const std::uint32_t cut = next() % 4 == 0 ? next() % (bits + 1) : bits;
        // Copied to exactly the cut length, so a read past the end leaves the allocation instead
        // of landing in the padding of message()'s buffer.
        std::vector<std::uint8_t> exact(m.begin(), m.begin() + (cut + 7) / 8);
        cBitStream r(exact.data(), static_cast<std::uint32_t>(exact.size()));
        // The player is drawn from 0 to 15 while the talker is 2 unless a flip changed it, so a
        // message can pass only when the two agree.
        receiver.receive(0, 0, static_cast<int>(next() % 16), r, cut);
        if (round % 10 == 0) step(100);
    }
    // Past the hold, so packets still waiting come out before the lengths are checked.
    step(2000);
    for (const Heard::Item& i : heard.got) {
        ASSERT_LE(i.length, 256);
        ASSERT_EQ(i.length % 8, 0);
        ASSERT_LT(i.talker, 16);
    }
    EXPECT_GT(heard.got.size(), 0u) << "some survive";
}

// The UDP transport: the set-up exchange, strangers, forged peers, the
// lossy shim, and hostile datagrams.

#include "net_test_game.h"
#include "udp_console.h"

#include "tnet/net_crc.h"
#include "tnet/net_warn.h"
#include "tnet/packet_engine.h"
#include "tnet/player_mask.h"
#include "tnet/udp_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

namespace {

using SM = cNetGameSessionManagement;

sUdpAddress Loopback(std::uint16_t port) {
    sUdpAddress a;
    a.address[0] = 127;
    a.address[3] = 1;
    a.port = port;
    return a;
}

// Warnings are off while a test runs, and TearDown turns them on again whatever they were before.
// Each test gets its own Consoles, so no session outlives its test.
class UdpTransport : public testing::Test {
protected:
    void SetUp() override { NetWarnSetEnabled(false); }
    void TearDown() override { NetWarnSetEnabled(true); }
    Consoles net;
};

}  // namespace

// One table drives writer and reader together: each message is written, read back and compared
// field by field, then spoiled in one way at a time, and the reader must refuse each spoiled form.
TEST(UdpSetup, EveryKindHasOneExactLength) {
    struct Case {
        sUdpSetup m;
        std::uint32_t length;
    };
    const std::uint64_t secret = 0x1122334455667788ULL;
    // A 4-byte head and the 8-byte secret make 12. Connect and challenge add the 8-byte token for
    // 20, peer hello and welcome the 4-byte cookie for 16. Fields a kind does not carry stay 0 in
    // its row, because all six are compared after reading.
    const Case cases[] = {{{eSetupConnect, 0, 0, secret, 0x0102030405060708ULL, 0}, 20},
                          {{eSetupChallenge, 0, 0, secret, 9, 0}, 20},
                          {{eSetupAccept, 5, 0, secret, 0, 0}, 12},
                          {{eSetupReject, 0, eRejectBlocked, secret, 0, 0}, 12},
                          {{eSetupPeerHello, 3, 0, secret, 0, 0xA0B0C0D0}, 16},
                          {{eSetupPeerWelcome, 15, 0, secret, 0, 9}, 16},
                          {{eSetupBye, 0, 0, secret, 0, 0}, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.m.kind));
        // The 4 spare bytes let the reader be offered length + 1 without leaving the array.
        std::uint8_t bytes[kUdpSetupMaxBytes + 4] = {};
        ASSERT_EQ(WriteUdpSetup(c.m, bytes), c.length);
        EXPECT_EQ(UdpSetupLength(c.m.kind), c.length);
        EXPECT_EQ(bytes[0], 0xE5) << "no packet starts so";
        EXPECT_TRUE(IsUdpSetup(bytes, c.length));
        sUdpSetup out;
        ASSERT_TRUE(ReadUdpSetup(bytes, c.length, out));
        EXPECT_EQ(out.kind, c.m.kind);
        EXPECT_EQ(out.index, c.m.index);
        EXPECT_EQ(out.reason, c.m.reason);
        EXPECT_EQ(out.secret, c.m.secret);
        EXPECT_EQ(out.token, c.m.token);
        EXPECT_EQ(out.cookie, c.m.cookie);
        EXPECT_FALSE(ReadUdpSetup(bytes, c.length + 1, out)) << "longer";
        EXPECT_FALSE(ReadUdpSetup(bytes, c.length - 1, out)) << "shorter";
        // These three kinds carry neither index nor reason, so byte 3 must be 0. It is put back
        // afterwards, or the later refusals could come from this byte instead of their own cause.
        if (c.m.kind == eSetupConnect || c.m.kind == eSetupChallenge || c.m.kind == eSetupBye) {
            bytes[3] = 1;
            EXPECT_FALSE(ReadUdpSetup(bytes, c.length, out)) << "byte 3 not 0";
            bytes[3] = 0;
        }
        // The secret is wiped in a copy, so bytes keeps a good one and the last check turns on the
        // version byte alone.
        std::uint8_t noSecret[kUdpSetupMaxBytes + 4];
        std::memcpy(noSecret, bytes, sizeof noSecret);
        std::memset(noSecret + kUdpSetupSecretAt, 0, 8);
        EXPECT_FALSE(ReadUdpSetup(noSecret, c.length, out)) << "no secret";
        bytes[2] = 1;
        EXPECT_FALSE(ReadUdpSetup(bytes, c.length, out)) << "another version";
    }
    std::uint8_t hello[16];
    // Index 15 read well in the table, so 16 is the first out of range. Secret and cookie are not
    // 0, which leaves the index as the only ground for refusal.
    WriteUdpSetup(sUdpSetup{eSetupPeerHello, 16, 0, 1, 0, 1}, hello);
    sUdpSetup out;
    EXPECT_FALSE(ReadUdpSetup(hello, 16, out)) << "index 16";
    std::uint8_t unknown[12] = {0xE5, 8, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_FALSE(ReadUdpSetup(unknown, 12, out));
    EXPECT_EQ(WriteUdpSetup(sUdpSetup{9, 0, 0, 1, 0, 0}, unknown), 0u);
    // With length 0 the first byte must not count, even while the array still starts with 0xE5.
    EXPECT_FALSE(IsUdpSetup(unknown, 0));
}

TEST_F(UdpTransport, StrangersAndForgedPeersAreDroppedAndCounted) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    Console& b = net.add("Bob");
    net.host(h);
    net.join(a, h);
    ASSERT_TRUE(net.runUntil([&] { return a.stage() == SM::eJoined; }, 3000));
    net.run(100);

    cUdpSocket stranger;
    ASSERT_TRUE(stranger.open(Loopback(0)));
    // A packet, well formed, from an address with no connection.
    TestNetGame forger;
    // The forger is a separate game with no connection to this session. It queues one byte for
    // player 1, and after 100 ms its step turns that into a real packet, which take(1) hands over.
    forger.reset();
    forger.sendGuaranteedInOrder(PlayerBit(1), "\x10", 8);
    AdvanceMs(100);
    forger.step();
    std::vector<SentPacket> forged = forger.take(1);
    ASSERT_EQ(forged.size(), 1u);
    std::uint32_t strangersBefore = h.game.counters().strangers;
    stranger.sendTo(Loopback(h.game.boundPort()), forged[0].bytes.data(), static_cast<std::uint32_t>(forged[0].bytes.size()));
    net.step();
    EXPECT_EQ(h.game.counters().strangers, strangersBefore + 1);
    EXPECT_EQ(h.players(), 0b11);

    // A peer hello to Ann from a console the host never announced.
    std::uint8_t hello[16];
    // This hello is well formed, so it must be refused for its sender: Ann knows of no player 2
    // yet.
    WriteUdpSetup(sUdpSetup{eSetupPeerHello, 2, 0, 777, 0, 12345}, hello);
    std::uint32_t annBefore = a.game.counters().strangers;
    stranger.sendTo(Loopback(a.game.boundPort()), hello, 16);
    net.step();
    EXPECT_EQ(a.game.counters().strangers, annBefore + 1);
    EXPECT_FALSE(a.game.isConnectedTo(2));

    // Bob joins; a hello in his name with another cookie is still refused.
    net.join(b, h);
    // Ann must have heard of player 2 first. Only then does the next hello test the cookie; sent
    // earlier, it would be refused just because nobody expects player 2.
    ASSERT_TRUE(net.runUntil([&] { return a.players() & PlayerBit(2); }, 3000));
    annBefore = a.game.counters().strangers;
    WriteUdpSetup(sUdpSetup{eSetupPeerHello, 2, 0, 777, 0, b.game.getLocalCookie() + 1}, hello);
    stranger.sendTo(Loopback(a.game.boundPort()), hello, 16);
    net.step();
    // At least one, not exactly one: Bob may still be joining, and his own datagrams can arrive in
    // the same step.
    EXPECT_GE(a.game.counters().strangers, annBefore + 1);
    ASSERT_TRUE(net.runUntil([&] { return b.stage() == SM::eJoined; }, 3000));
    EXPECT_TRUE(a.game.isConnectedTo(2)) << "the real Bob, from his address with his cookie";

    // Set-up datagrams that do not read, and datagrams over a packet and its tag.
    std::uint32_t bad = h.game.counters().badSetup;
    // Nine bytes are fewer than the shortest kind's 12, so this cannot be read as a set-up
    // message.
    std::uint8_t junk[9] = {0xE5, 1, 2, 0, 0, 0, 0, 0, 0};
    stranger.sendTo(Loopback(h.game.boundPort()), junk, sizeof junk);
    // One byte over the limit, and all zeros so that it lacks the set-up tag. It must count as
    // oversize and leave badSetup at exactly one more.
    std::vector<std::uint8_t> big(cUdpNetGame::kMaxDatagramBytes + 1, 0);
    stranger.sendTo(Loopback(h.game.boundPort()), big.data(), static_cast<std::uint32_t>(big.size()));
    net.step();
    EXPECT_EQ(h.game.counters().badSetup, bad + 1);
    EXPECT_GE(h.game.counters().oversize, 1u);
    EXPECT_EQ(h.players(), 0b111);
    EXPECT_EQ(h.game.error(), 0);
}

namespace {

// A console whose endpoint messages of kind 8 and game messages are
// counted by class and number.
class CountingGame : public cUdpNetGame, public cNetMessageReceiver, public cNetStreamReceiver {
public:
    // The object registers itself for messages and for the stream, while endpoint messages come by
    // the override below. All three ways end in take, which sorts by the class written in the
    // message, not by the way it came.
    CountingGame() {
        setMessageReceiver(this);
        setStreamReceiver(this);
    }
    int receiveOtherEndpointMessage(int, std::uint32_t, int, cBitStream& s, std::uint32_t bits) override {
        take(s, bits);
        return 1;
    }
    int receive(std::uint32_t, int, cBitStream& s, std::uint32_t bits, int, int) override {
        take(s, bits);
        return 1;
    }
    int receive(std::uint32_t, std::uint32_t, int, cBitStream& s, std::uint32_t bits) override {
        take(s, bits);
        return 1;
    }
    // Kind 8 (4 bits), class (4 bits), number (16 bits), check (8 bits).
    static void Make(std::uint8_t (&out)[4], int deliveryClass, std::uint16_t n) {
        // Class 1 with number 300 (0x012C) gives 0x81, 0x01, 0x2C and the check 0xF6. The check is
        // the exclusive or of the first three bytes and 0x5A, so a single flipped bit anywhere in
        // the four makes take count the message as damaged.
        out[0] = static_cast<std::uint8_t>(0x80 | deliveryClass);
        out[1] = static_cast<std::uint8_t>(n >> 8);
        out[2] = static_cast<std::uint8_t>(n);
        out[3] = static_cast<std::uint8_t>(out[0] ^ out[1] ^ out[2] ^ 0x5A);
    }
    void take(cBitStream s, std::uint32_t bits) {
        std::uint8_t b[4];
        for (std::uint8_t& x : b) x = static_cast<std::uint8_t>(s.ReadBits(8));
        // The class is tested before it serves as an index: its 4 bits can hold 15, but got has
        // five places.
        if (bits != 32 || (b[0] >> 4) != 8 || b[3] != (b[0] ^ b[1] ^ b[2] ^ 0x5A) || (b[0] & 15) > 4) {
            ++damaged;
            return;
        }
        got[b[0] & 15].push_back(static_cast<std::uint16_t>(b[1] << 8 | b[2]));
    }
    // Indexed by class as the sends below number them: 0 unguaranteed, 1 guaranteed in order, 2
    // endpoint, 3 stream, 4 guaranteed unordered. Numbers stay in order of arrival, which the
    // order check needs.
    std::vector<std::uint16_t> got[5];
    int damaged = 0;
};

}  // namespace

namespace {

// Host and client over the spoiling link (each with a seed of its own):
// the join, then 2000 messages of every class each way, one of each every
// stepsApart updates (10 ms each).
void ExpectEveryClassThrough(sLossySettings lossy, int stepsApart) {
    CountingGame h;
    CountingGame a;
    // Both shims are set before hosting and joining, so the join is spoiled too. Different seeds
    // keep the two ends from spoiling in the same pattern.
    lossy.seed = 7;
    h.configureShim(lossy);
    lossy.seed = 11;
    a.configureShim(lossy);
    h.reset();
    a.reset();
    sNetGameSettings s;
    s.playerName = "Host";
    s.address[0] = 127;
    s.address[3] = 1;
    s.maxPlayers = 16;
    h.host(s);
    auto step = [&] {
        AdvanceMs(10);
        h.update(NowMs());
        a.update(NowMs());
    };
    step();
    ServerRecord server;
    server.publicAddress[0] = 127;
    server.publicAddress[3] = 1;
    server.publicQueryPort = h.boundPort();
    s.playerName = "Ann";
    a.join(s, server);
    // Allows the join 2000 steps, 20 seconds on this clock.
    for (int i = 0; i < 2000 && a.session()->clientStage() != SM::eJoined; ++i) step();
    ASSERT_EQ(a.session()->clientStage(), SM::eJoined) << "the join itself survives the losses";

    // 2000 numbers fit the 16-bit field without wrapping, so a number stands for one message per
    // class and direction, and rising numbers are the sending order.
    constexpr int kCount = 2000;
    // One of each class every 20 ms on a fast link: 150 guaranteed messages
    // a second each way, half of what the acknowledgements can carry (50 a
    // packet, each kept 166 ms after its last copy).
    constexpr int kPerStep = 1;
    for (int n = 0; n < kCount; n += kPerStep) {
        for (int k = n; k < n + kPerStep; ++k) {
            for (int c = 0; c < 5; ++c) {
                std::uint8_t m[4];
                CountingGame::Make(m, c, static_cast<std::uint16_t>(k));
                for (CountingGame* from : {&h, &a}) {
                    // The host is player 0 and the first to join is player 1, so each end
                    // addresses the other.
                    std::uint16_t to = from == &h ? PlayerBit(1) : PlayerBit(0);
                    switch (c) {
                        case 0:
                            ASSERT_NE(from->sendUnguaranteed(to, m, 32), 0u);
                            break;
                        case 1:
                            ASSERT_NE(from->sendGuaranteedInOrder(to, m, 32), 0u);
                            break;
                        case 2:
                            ASSERT_NE(from->sendEndpointMessage(to, m, 32), 0u);
                            break;
                        case 3:
                            ASSERT_NE(from->sendStream(to, m, 32), 0u);
                            break;
                        default:
                            ASSERT_NE(from->sendGuaranteedUnordered(to, m, 32), 0u);
                            break;
                    }
                }
            }
        }
        for (int k = 0; k < stepsApart; ++k) step();
    }
    // Another 10 seconds of clock time let lost guaranteed messages be sent again before anything
    // is counted.
    for (int i = 0; i < 1000; ++i) step();

    for (CountingGame* g : {&h, &a}) {
        SCOPED_TRACE(g == &h ? "at the host" : "at the client");
        EXPECT_EQ(g->error(), 0);
        EXPECT_EQ(g->damaged, 0) << "no damaged datagram got through the check field";
        for (int c = 0; c < 5; ++c) {
            SCOPED_TRACE(c);
            std::map<std::uint16_t, int> times;
            for (std::uint16_t n : g->got[c]) ++times[n];
            int repeated = 0;
            // Counts numbers that came more than once, not the extra copies: one seen three times
            // adds 1.
            for (auto [n, t] : times) repeated += t > 1;
            EXPECT_EQ(repeated, 0) << "nothing twice";
            // Classes 0 and 3 may lose messages, so for them more than 1000 of the 2000 is enough.
            bool guaranteed = c == 1 || c == 2 || c == 4;
            if (guaranteed) {
                EXPECT_EQ(times.size(), static_cast<std::size_t>(kCount)) << "every one";
            } else {
                EXPECT_GT(times.size(), static_cast<std::size_t>(kCount) / 2) << "most";
            }
            // Class 4 is guaranteed but may come in any order, so it is left out. Numbers were
            // sent rising, so the sorted copy is the sending order.
            if (c == 1 || c == 2) {
                std::vector<std::uint16_t> sorted = g->got[c];
                std::sort(sorted.begin(), sorted.end());
                EXPECT_EQ(g->got[c], sorted) << "in the order sent";
            }
        }
    }
    const cLossyShim::Counters& spoiled = h.shim().counters();
    // Each comparison of two yes-or-no answers works both ways: a fault that was asked for must
    // have happened, and one that was not must not. With duplicatePercent at 0, a single duplicate
    // fails the test.
    EXPECT_EQ(spoiled.dropped > 0, lossy.dropPercent > 0);
    EXPECT_EQ(spoiled.reordered > 0, lossy.reorderPercent > 0);
    EXPECT_EQ(spoiled.duplicated > 0, lossy.duplicatePercent > 0);
    EXPECT_EQ(spoiled.flipped + spoiled.truncated + spoiled.extended > 0, lossy.corruptPercent > 0);
    EXPECT_EQ(a.counters().badTags > 0, lossy.corruptPercent > 0) << "damaged ones were caught by their tags";
    EXPECT_EQ(spoiled.delayed > 0, lossy.delayMs > 0);
    EXPECT_EQ(spoiled.overflowed, 0u);
}

}  // namespace

TEST_F(UdpTransport, EveryClassArrivesOnceAndInOrderWherePromisedThroughALossyLink) {
    sLossySettings lossy;
    lossy.dropPercent = 20;
    lossy.reorderPercent = 20;
    lossy.duplicatePercent = 20;
    lossy.corruptPercent = 5;
    ExpectEveryClassThrough(lossy, 2);
}

// A slow link: 100 ms each way give or take 20, whose jitter reorders
// what goes 10 ms apart, besides the loss.
TEST_F(UdpTransport, EveryClassArrivesOnceAndInOrderWherePromisedThroughASlowLink) {
    sLossySettings lossy;
    lossy.dropPercent = 5;
    lossy.reorderPercent = 5;
    lossy.delayMs = 100;
    lossy.jitterMs = 20;
    // Six steps put 60 ms between numbers, so the 2000 take 120 seconds of clock time.
    ExpectEveryClassThrough(lossy, 6);
}

TEST_F(UdpTransport, HostileDatagramsNeverBreakTheGame) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    net.host(h);
    net.join(a, h);
    ASSERT_TRUE(net.runUntil([&] { return a.stage() == SM::eJoined; }, 3000));
    // Real packets of the session, to mutate.
    std::vector<Bytes> real;
    std::uint8_t data[64];
    for (std::size_t i = 0; i < sizeof data; ++i) data[i] = static_cast<std::uint8_t>(i * 37);
    {
        TestNetGame peer;
        peer.reset();
        for (int i = 0; i < 30; ++i) {
            // Lengths are in bits. 13 * i is worked out first and reaches 377 at most, so the
            // remainder changes nothing and the longest message is 385 bits, within the 512 that
            // data holds.
            peer.sendGuaranteedInOrder(PlayerBit(1), data, 8 + 13 * i % 500);
            peer.sendGuaranteedUnordered(PlayerBit(1), data, 20 + i);
            peer.sendUnguaranteed(PlayerBit(1), data, 1 + i);
            peer.sendEndpointMessage(PlayerBit(1), data, 9 + i * 3);
            if (i % 3 == 0) peer.sendStream(PlayerBit(1), data, 100);
            AdvanceMs(100);
            peer.step();
            for (const SentPacket& p : peer.take(1)) real.push_back(p.bytes);
        }
    }
    ASSERT_FALSE(real.empty());
    // A fixed seed gives the same random choices in each run, so a failure can be repeated.
    std::mt19937 random(1234);
    cUdpSocket stranger;
    ASSERT_TRUE(stranger.open(Loopback(0)));
    for (int round = 0; round < 3000; ++round) {
        Bytes d;
        switch (round % 4) {
            case 0: {  // random bytes
                d.resize(random() % 1200);
                for (auto& x : d) x = static_cast<std::uint8_t>(random());
                break;
            }
            case 1:  // a real packet with some bits changed, check field made right
            case 2: {
                d = real[random() % real.size()];
                int flips = 1 + static_cast<int>(random() % 8);
                for (int f = 0; f < flips && !d.empty(); ++f) {
                    std::size_t bit = random() % (d.size() * 8);
                    // Bits count from the top of each byte: bit 10 is 0x20 in byte 1. A bit drawn
                    // twice is flipped back.
                    d[bit / 8] = static_cast<std::uint8_t>(d[bit / 8] ^ (0x80 >> (bit % 8)));
                }
                // Cuts the packet to at least 10 bytes and at most one less than it had: from 13
                // bytes, random() % 3 leaves 10, 11 or 12. The size test keeps the divisor above
                // 0.
                if (round % 4 == 2 && d.size() > 12) d.resize(10 + random() % (d.size() - 10));
                // Keeps one bit of the first byte, so it cannot be the set-up tag. This must come
                // before Reseal, because a later change would make the check field wrong again and
                // the packet could be refused before its contents are parsed.
                d[0] &= 0x40;
                Reseal(d);
                break;
            }
            default: {  // set-up datagrams of every kind, most of the right length
                auto kind = static_cast<std::uint8_t>(1 + random() % 7);
                d.resize(UdpSetupLength(kind) + (random() % 4 == 0 ? 1 : 0));
                for (auto& x : d) x = static_cast<std::uint8_t>(random());
                // The head is made right after the random fill, or almost no datagram would get
                // past it. Byte 3 is zeroed half the time because some kinds are refused unless it
                // is 0.
                d[0] = kUdpSetupTag;
                d[1] = kind;
                d[2] = kUdpSetupVersion;
                if (random() % 2) d[3] = 0;
                break;
            }
        }
        // As a connected peer (the transport hands it on) and as a stranger.
        h.game.packetEngine()->receivePacket(1, d.data(), static_cast<std::uint32_t>(d.size()), 0, 0);
        a.game.packetEngine()->receivePacket(0, d.data(), static_cast<std::uint32_t>(d.size()), 0, 0);
        // Odd rounds go to the host's socket, even rounds to Ann's. The two direct calls above
        // give each datagram to both packet engines.
        stranger.sendTo(Loopback(round % 2 ? h.game.boundPort() : a.game.boundPort()), d.data(),
                        static_cast<std::uint32_t>(d.size()));
        // Set-up datagrams forged with the other end's own source address.
        if (d[0] == kUdpSetupTag) {
            // The source address is only an argument here, so each end can be handed a datagram
            // that claims to come from the other, which the stranger's own socket would not give.
            h.game.receiveDatagram(Loopback(a.game.boundPort()), d.data(), static_cast<std::uint32_t>(d.size()));
            a.game.receiveDatagram(Loopback(h.game.boundPort()), d.data(), static_cast<std::uint32_t>(d.size()));
        }
        if (round % 16 == 0) net.step();
    }
    net.run(500);
    // Nothing crashed or overran, and the session still holds its players.
    for (Console* c : {&h, &a}) {
        SCOPED_TRACE(c->name);
        EXPECT_EQ(c->game.error(), 0) << cNetGame::errorToString(c->game.error());
        EXPECT_EQ(c->players(), 0b11);
        EXPECT_TRUE(c->game.isConnectedTo(c == &h ? 1 : 0));
    }
    // Shows that set-up datagrams reached the host and were turned away; without it the test could
    // pass with none delivered.
    EXPECT_GT(h.game.counters().unproven + h.game.counters().badSetup, 0u);
}

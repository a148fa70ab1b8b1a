// What a hostile sender can do to a UDP network game's set-up exchange:
// forged leaves, phantom joiners and reflection towards a victim. Each
// probe is held to a bound.

#include "net_test_game.h"
#include "udp_console.h"

#include "tnet/net_game_ep.h"
#include "tnet/net_warn.h"
#include "tnet/packet_engine.h"
#include "tnet/player_mask.h"
#include "tnet/sip_hash.h"
#include "tnet/udp_setup.h"
#include "tnet/udp_setup_token.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using SM = cNetGameSessionManagement;

sUdpAddress At(std::uint8_t last, std::uint16_t port) {
    sUdpAddress a;
    a.address[0] = 127;
    a.address[3] = last;
    a.port = port;
    return a;
}

Bytes Wire(const sUdpSetup& m) {
    Bytes b(kUdpSetupMaxBytes);
    b.resize(WriteUdpSetup(m, b.data()));
    return b;
}

sUdpSetup Connect(std::uint64_t secret, std::uint64_t token = 0) {
    sUdpSetup m;
    m.kind = eSetupConnect;
    m.secret = secret;
    m.token = token;
    return m;
}

// A socket of the test's, speaking the set-up exchange by hand.
struct RawPeer {
    explicit RawPeer(std::uint8_t last = 1) { EXPECT_TRUE(socket.open(At(last, 0))); }
    sUdpAddress address() const { return socket.local(); }
    void send(std::uint16_t port, const Bytes& b) { socket.sendTo(At(1, port), b.data(), static_cast<std::uint32_t>(b.size())); }
    // Everything that has arrived since the last call.
    std::vector<Bytes> take() {
        std::vector<Bytes> got;
        std::uint8_t buffer[2048];
        sUdpAddress from;
        for (int n; (n = socket.receiveFrom(from, buffer, sizeof buffer)) >= 0;) got.emplace_back(buffer, buffer + n);
        return got;
    }
    cUdpSocket socket;
};

class UdpGuard : public testing::Test {
protected:
    void SetUp() override { NetWarnSetEnabled(false); }
    void TearDown() override { NetWarnSetEnabled(true); }

    void JoinedPair(Console& h, Console& a) {
        net.host(h);
        net.join(a, h);
        ASSERT_TRUE(net.runUntil([&] { return a.stage() == SM::eJoined; }, 3000));
    }

    // Runs the exchange for a raw peer up to the host's answer to its
    // connect with the token: that answer, read.
    sUdpSetup Verify(RawPeer& p, std::uint16_t hostPort, std::uint64_t secret) {
        p.send(hostPort, Wire(Connect(secret)));
        net.step();
        sUdpSetup challenge;
        std::vector<Bytes> got = p.take();
        EXPECT_EQ(got.size(), 1u);
        if (got.empty() || !ReadUdpSetup(got[0].data(), static_cast<std::uint32_t>(got[0].size()), challenge)) return {};
        EXPECT_EQ(challenge.kind, eSetupChallenge);
        EXPECT_EQ(challenge.secret, secret);
        p.send(hostPort, Wire(Connect(secret, challenge.token)));
        net.step();
        got = p.take();
        sUdpSetup answer;
        if (got.empty() || !ReadUdpSetup(got[0].data(), static_cast<std::uint32_t>(got[0].size()), answer)) return {};
        return answer;
    }

    Consoles net;
};

}  // namespace

TEST(UdpSetupToken, SipHashGivesTheReferenceValues) {
    std::uint8_t key[kSipHashKeyBytes];
    std::uint8_t message[15];
    for (int i = 0; i < 16; ++i) key[i] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < 15; ++i) message[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(SipHash24(key, message, 0), 0x726fdb47dd0e0e31ULL);
    EXPECT_EQ(SipHash24(key, message, 15), 0xa129ca6149be45e5ULL);
}

TEST(UdpSetupToken, BindsAddressPortSecretAndTime) {
    ASSERT_TRUE(HasUdpSetupTokenKey());
    sUdpAddress a = At(1, 4000);
    std::uint64_t t = MakeUdpSetupToken(a, 77, 10);
    ASSERT_NE(t, 0u);
    EXPECT_TRUE(IsUdpSetupTokenValid(a, 77, t, 10));
    EXPECT_TRUE(IsUdpSetupTokenValid(a, 77, t, 11)) << "taken in the next period too";
    EXPECT_FALSE(IsUdpSetupTokenValid(a, 77, t, 12)) << "expired";
    EXPECT_FALSE(IsUdpSetupTokenValid(a, 77, t, 9));
    EXPECT_FALSE(IsUdpSetupTokenValid(At(1, 4001), 77, t, 10)) << "another port";
    EXPECT_FALSE(IsUdpSetupTokenValid(At(2, 4000), 77, t, 10)) << "another address";
    EXPECT_FALSE(IsUdpSetupTokenValid(a, 78, t, 10)) << "another secret";
    EXPECT_FALSE(IsUdpSetupTokenValid(a, 77, 0, 10));
    EXPECT_FALSE(IsUdpSetupTokenValid(a, 77, t ^ 1, 10));
}

TEST_F(UdpGuard, AForgedLeaveChangesNothing) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    JoinedPair(h, a);
    net.run(200);
    sUdpAddress ann = At(1, a.game.boundPort());
    sUdpAddress host = At(1, h.game.boundPort());
    // The old 3-byte leave, and a leave of today's form with a guessed secret,
    // each with the other end's source address.
    const std::uint8_t oldLeave[3] = {kUdpSetupTag, eSetupBye, 1};
    sUdpSetup bye;
    bye.kind = eSetupBye;
    bye.secret = 0x0123456789ABCDEFULL;
    Bytes guessed = Wire(bye);
    std::uint32_t bad = h.game.counters().badSetup;
    std::uint32_t unproven = h.game.counters().unproven;
    h.game.receiveDatagram(ann, oldLeave, sizeof oldLeave);
    h.game.receiveDatagram(ann, guessed.data(), static_cast<std::uint32_t>(guessed.size()));
    a.game.receiveDatagram(host, guessed.data(), static_cast<std::uint32_t>(guessed.size()));
    EXPECT_EQ(h.game.counters().badSetup, bad + 1);
    EXPECT_EQ(h.game.counters().unproven, unproven + 1);
    EXPECT_EQ(a.game.counters().unproven, 1u);
    net.run(2000);
    EXPECT_EQ(h.players(), 0b11);
    EXPECT_EQ(a.players(), 0b11);
    EXPECT_TRUE(h.game.isConnectedTo(1));
    EXPECT_TRUE(a.game.isConnectedTo(0));
    EXPECT_TRUE(h.listener.removed.empty());
    EXPECT_EQ(a.game.error(), 0);

    // Ann's own leave, with her secret, still closes her at once.
    a.game.close();
    net.step();
    EXPECT_EQ(h.players(), 0b1);
    EXPECT_EQ(h.listener.removed, std::vector<int>{1});
}

TEST_F(UdpGuard, APacketWithAPlayersAddressButNotItsTagIsDropped) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    JoinedPair(h, a);
    net.run(200);
    // A well-made leave order, as the host would send it, from the host's
    // address: bare, and with a guessed tag.
    TestNetGame forger;
    forger.reset();
    ASSERT_EQ(sNetGameEP::send(sNetGameEP::LeaveGame{}, forger, PlayerBit(1), nullptr), 1);
    AdvanceMs(100);
    forger.step();
    std::vector<SentPacket> forged = forger.take(1);
    ASSERT_EQ(forged.size(), 1u);
    Bytes tagged = forged[0].bytes;
    for (int i = 0; i < 8; ++i) tagged.push_back(static_cast<std::uint8_t>(0xA5 + i));
    sUdpAddress host = At(1, h.game.boundPort());
    std::uint32_t received = a.game.packetEngine()->traffic().packetsReceived;
    for (const Bytes* d : {&forged[0].bytes, &tagged}) a.game.receiveDatagram(host, d->data(), static_cast<std::uint32_t>(d->size()));
    EXPECT_EQ(a.game.counters().badTags, 2u);
    EXPECT_EQ(a.game.packetEngine()->traffic().packetsReceived, received) << "the engine never saw them";
    net.run(1000);
    EXPECT_EQ(a.game.error(), 0);
    EXPECT_EQ(a.players(), 0b11);
    EXPECT_EQ(h.players(), 0b11);
}

TEST_F(UdpGuard, UnverifiedPhantomsLeaveARealJoinerItsSlot) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    net.host(h);
    // One machine, 15 ports: each connects and never answers the challenge.
    std::vector<std::unique_ptr<RawPeer>> phantoms;
    for (int i = 0; i < 15; ++i) {
        phantoms.push_back(std::make_unique<RawPeer>());
        phantoms.back()->send(h.game.boundPort(), Wire(Connect(1000 + i)));
    }
    net.step();
    for (auto& p : phantoms) {
        std::vector<Bytes> got = p->take();
        ASSERT_EQ(got.size(), 1u) << "one challenge each";
        EXPECT_LE(got[0].size(), UdpSetupLength(eSetupConnect)) << "no larger than the connect";
    }
    EXPECT_EQ(h.game.connectedMask(), 0b1) << "no slot taken";
    EXPECT_EQ(h.session().waitingPlayers(), 0);
    net.join(a, h);
    ASSERT_TRUE(net.runUntil([&] { return a.stage() == SM::eJoined; }, 3000));
    EXPECT_EQ(a.session().getLocalPlayerIndex(), 1);
    EXPECT_EQ(h.players(), 0b11);
    net.run(20000, 50);
    for (auto& p : phantoms) EXPECT_TRUE(p->take().empty()) << "nothing resent to them";
}

TEST_F(UdpGuard, VerifiedPhantomsAreCappedAndCannotKeepARealJoinerWaiting) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    net.host(h);
    // Fifteen ports of another machine that do answer the challenge, then
    // never answer the session.
    std::vector<std::unique_ptr<RawPeer>> phantoms;
    int accepted = 0;
    int refused = 0;
    for (int i = 0; i < 15; ++i) {
        phantoms.push_back(std::make_unique<RawPeer>(2));
        sUdpSetup answer = Verify(*phantoms.back(), h.game.boundPort(), 5000 + i);
        EXPECT_EQ(answer.secret, static_cast<std::uint64_t>(5000 + i));
        if (answer.kind == eSetupAccept) ++accepted;
        if (answer.kind == eSetupReject && answer.reason == eRejectFull) ++refused;
    }
    EXPECT_EQ(accepted, cUdpNetGame::kMaxPendingPerAddress);
    EXPECT_EQ(refused, 15 - cUdpNetGame::kMaxPendingPerAddress);
    EXPECT_EQ(h.game.counters().refused, static_cast<std::uint32_t>(refused));

    // A real joiner from this machine gets a slot behind them. The phantoms
    // keep trying, with fresh secrets, to take every slot that comes free.
    net.join(a, h);
    std::uint64_t secret = 9000;
    std::int32_t start = NowMs();
    auto phantomsTryAgain = [&] {
        if ((NowMs() - start) % 500 == 0) {
            for (auto& p : phantoms) p->send(h.game.boundPort(), Wire(Connect(++secret)));
        }
        for (auto& p : phantoms) {
            for (const Bytes& d : p->take()) {
                sUdpSetup m;
                if (ReadUdpSetup(d.data(), static_cast<std::uint32_t>(d.size()), m) && m.kind == eSetupChallenge)
                    p->send(h.game.boundPort(), Wire(Connect(m.secret, m.token)));
            }
        }
    };
    ASSERT_TRUE(net.runUntil(
        [&] {
            phantomsTryAgain();
            return a.stage() == SM::eJoined;
        },
        300000, 10));
    // The silent ones lose their slots within the set-up's time-out (the
    // one being brought in too), and their ports stay held off: it is in
    // soon after, not after the session's 40 s stages.
    EXPECT_LT(NowMs() - start, cUdpNetGame::kConnectTimeoutMs + 2000);
    EXPECT_EQ(a.game.error(), 0);
    EXPECT_EQ(a.session().getLocalPlayerIndex(), 3);
    // Trying on, the phantoms' ports are held off.
    net.runUntil([&] {
        phantomsTryAgain();
        return false;
    }, 2000, 10);
    EXPECT_GT(h.game.counters().heldOff, 0u);
    EXPECT_EQ(h.players(), 0b1001);
}

TEST_F(UdpGuard, AFailedSetUpHoldsOffItsPortNotItsAddress) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    net.host(h);
    // A console of another machine takes a slot and falls silent.
    RawPeer silent(2);
    ASSERT_EQ(Verify(silent, h.game.boundPort(), 31).kind, eSetupAccept);
    ASSERT_TRUE(net.runUntil([&] { return h.session().waitingPlayers() == 0; }, cUdpNetGame::kConnectTimeoutMs + 1000))
        << "its slot is freed within the set-up's time-out";
    EXPECT_EQ(h.game.connectedMask(), 0b1);
    // Its port is held off: a new set-up from it is refused ...
    silent.take();
    sUdpSetup again = Verify(silent, h.game.boundPort(), 32);
    EXPECT_EQ(again.kind, eSetupReject);
    EXPECT_EQ(h.game.counters().heldOff, 1u);
    // ... but another console behind the same address is not.
    RawPeer neighbour(2);
    EXPECT_EQ(Verify(neighbour, h.game.boundPort(), 33).kind, eSetupAccept);
    net.join(a, h);
    ASSERT_TRUE(net.runUntil([&] { return a.stage() == SM::eJoined; }, cUdpNetGame::kConnectTimeoutMs + 2000));
    EXPECT_EQ(a.game.error(), 0);
}

TEST_F(UdpGuard, AWaitingConsoleThatLeavesFreesTheQueueAtOnce) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    net.host(h);
    // Two consoles take slots 1 (the one being brought in) and 2, then
    // leave with their secrets before they are in.
    RawPeer first(2);
    RawPeer second(2);
    ASSERT_EQ(Verify(first, h.game.boundPort(), 11).kind, eSetupAccept);
    ASSERT_EQ(Verify(second, h.game.boundPort(), 22).kind, eSetupAccept);
    net.join(a, h);
    net.run(500);
    ASSERT_EQ(h.session().waitingPlayers(), 0b1110);
    sUdpSetup bye;
    bye.kind = eSetupBye;
    for (auto [peer, secret] : {std::pair{&first, 11}, std::pair{&second, 22}}) {
        bye.secret = static_cast<std::uint64_t>(secret);
        peer->send(h.game.boundPort(), Wire(bye));
    }
    std::int32_t start = NowMs();
    ASSERT_TRUE(net.runUntil([&] { return a.stage() == SM::eJoined; }, 45000));
    EXPECT_LT(NowMs() - start, 3000) << "not held up by the session's deadlines for the gone joiner";
    EXPECT_EQ(a.session().getLocalPlayerIndex(), 3);
    EXPECT_EQ(h.players(), 0b1001);
    EXPECT_EQ(h.session().waitingPlayers(), 0);
}

TEST_F(UdpGuard, AFullSetUpTableRefusesNewcomersAndKeepsItsPlayers) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    Console& b = net.add("Bob");
    JoinedPair(h, a);
    // Set-ups under way from three other machines, two each: four are taken.
    std::vector<std::unique_ptr<RawPeer>> phantoms;
    int accepted = 0;
    for (std::uint8_t machine = 2; machine <= 4; ++machine) {
        for (int i = 0; i < 2; ++i) {
            phantoms.push_back(std::make_unique<RawPeer>(machine));
            accepted += Verify(*phantoms.back(), h.game.boundPort(), 100u * machine + i).kind == eSetupAccept;
        }
    }
    EXPECT_EQ(accepted, cUdpNetGame::kMaxPending);
    net.join(b, h);
    ASSERT_TRUE(net.runUntil([&] { return b.game.error() != 0; }, 1000));
    EXPECT_EQ(b.game.error(), eErrorCouldNotConnectToSocket);
    EXPECT_EQ(b.game.reason(), 1) << "the reason of a full session";
    EXPECT_TRUE(h.game.isConnectedTo(1)) << "no verified player made room";
    EXPECT_EQ(h.players() & 0b11, 0b11);
    EXPECT_EQ(a.game.error(), 0);
}

TEST_F(UdpGuard, AForgedConnectDrawsAtMostOneSmallAnswerAndNoResends) {
    Console& h = net.add("Host");
    Console& a = net.add("Ann");
    JoinedPair(h, a);
    RawPeer victim;
    struct Case {
        const char* what;
        Bytes datagram;
        std::size_t mostReplies;
    };
    const Case cases[] = {
        {"a connect", Wire(Connect(42)), 1},
        {"a connect with a guessed token", Wire(Connect(42, 0x5555AAAA5555AAAAULL)), 1},
        {"the old 7-byte connect", Bytes{kUdpSetupTag, eSetupConnect, 1, 1, 2, 3, 4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.game.receiveDatagram(victim.address(), c.datagram.data(), static_cast<std::uint32_t>(c.datagram.size()));
        net.run(60000, 100);
        std::vector<Bytes> got = victim.take();
        EXPECT_LE(got.size(), c.mostReplies);
        for (const Bytes& d : got) EXPECT_LE(d.size(), c.datagram.size());
        EXPECT_EQ(h.players(), 0b11);
        EXPECT_EQ(h.game.connectedMask(), 0b11);
    }
}

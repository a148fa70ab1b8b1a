// What a hostile sender can do to the matchmaking service: fill its tables
// from the ports of one address, fill them with negotiations, make it send
// a list to a victim, take over a listed host's entry. Each probe is held
// to a bound, and the real consoles' own exchanges still get through.

#include "mm_consoles.h"
#include "net_test_game.h"

#include "platform/matchmaking/mm_wire.h"
#include "tnet/net_warn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

sUdpAddress Loopback(std::uint8_t last, std::uint16_t port = 0) {
    sUdpAddress a;
    a.address[0] = 127;
    a.address[3] = last;
    a.port = port;
    return a;
}

// A socket of the test's at 127.0.0.last that speaks the service's protocol
// by hand, signing with the game's key.
struct MmPeer {
    explicit MmPeer(std::uint8_t last) { EXPECT_TRUE(socket.open(Loopback(last))); }
    sUdpAddress address() const { return socket.local(); }
    std::uint32_t send(const sUdpAddress& to, const sMmMessage& m) {
        const sMmProofKey key = MmMakeProofKey(kTestGameName, kTestSecretKey);
        std::uint8_t bytes[kMmMaxDatagram];
        std::uint32_t n = MmWrite(m, &key, bytes, sizeof bytes);
        EXPECT_NE(n, 0u);
        socket.sendTo(to, bytes, n);
        return n;
    }
    // Every message that has arrived since the last call; bytes adds up their sizes.
    std::vector<sMmMessage> take(std::uint32_t* bytes = nullptr) {
        std::vector<sMmMessage> got;
        std::uint8_t buffer[2048];
        sUdpAddress from;
        for (int n; (n = socket.receiveFrom(from, buffer, sizeof buffer)) >= 0;) {
            if (bytes) *bytes += static_cast<std::uint32_t>(n);
            sMmMessage m;
            if (n <= 2048 && MmRead(buffer, static_cast<std::uint32_t>(n), m)) got.push_back(m);
        }
        return got;
    }
    cUdpSocket socket;
};

sMmMessage Registration(const MmPeer& peer, std::uint32_t id, std::uint64_t secret, const char* name) {
    sMmMessage m;
    m.kind = eMmRegister;
    MmCopyText(m.gameName, sizeof m.gameName, kTestGameName);
    m.id = id;
    m.flags = 1;
    m.privateAddress = peer.address();
    m.secret = secret;
    MmAddPair(m, "hostname", name);
    MmAddPair(m, "gamever", kTestVersion);
    MmAddPair(m, "numplayers", "1");
    MmAddPair(m, "maxplayers", "8");
    return m;
}

class MmServiceGuard : public testing::Test {
protected:
    void SetUp() override { NetWarnSetEnabled(false); }
    void TearDown() override { NetWarnSetEnabled(true); }

    // Sends m and, when the service answers with a token, sends it again
    // with it, as the kit does: the last answer.
    static sMmMessage Exchange(MmConsoles& net, MmPeer& peer, sMmMessage m) {
        peer.send(net.service.address(), m);
        net.step(1);
        std::vector<sMmMessage> got = peer.take();
        if (got.size() == 1 && got[0].token) {
            m.token = got[0].token;
            peer.send(net.service.address(), m);
            net.step(1);
            got = peer.take();
        }
        return got.empty() ? sMmMessage{} : got.back();
    }

    // The host names a browse of the service lists.
    static std::vector<std::string> Listed(MmConsoles& net, MmConsole& browser) {
        BrowseFilter any;
        net.browse(browser, 0, true, &any);
        EXPECT_TRUE(net.runUntil([&] { return browser.game.isBrowseComplete() != 0; }, 5000));
        std::vector<std::string> names;
        int count = 0;
        ServerRecord* list = browser.game.getServerList(&count);
        for (int i = 0; list && i < count; ++i) names.emplace_back(list[i].hostName);
        browser.game.onClose();
        return names;
    }
};

}  // namespace

TEST_F(MmServiceGuard, RegistrationsFromTheManyPortsOfOneAddressLeaveRoomForARealHost) {
    MmConsoles net;
    std::vector<std::unique_ptr<MmPeer>> flood;
    int listed = 0;
    for (int i = 0; i < cMmService::kMaxSessions; ++i) {
        flood.push_back(std::make_unique<MmPeer>(2));
        sMmMessage ack = Exchange(net, *flood.back(), Registration(*flood.back(), 100 + i, 5000 + i, "Flood"));
        EXPECT_EQ(ack.kind, eMmRegisterAck);
        listed += ack.status == eMmStatusOk;
    }
    EXPECT_EQ(listed, cMmService::kMaxSessionsPerAddress) << "the rest are refused as full";
    EXPECT_EQ(net.service.sessionCount(), cMmService::kMaxSessionsPerAddress);
    EXPECT_GT(net.service.counters().perAddress, 0u);

    MmConsole& h = net.add("Host");
    MmConsole& b = net.add("Bob");
    net.host(h, 0, true, 8);
    ASSERT_TRUE(net.runUntil([&] { return net.service.sessionCount() == cMmService::kMaxSessionsPerAddress + 1; },
                             3000));
    EXPECT_EQ(h.game.error(), 0) << "not refused";
    std::vector<std::string> names = Listed(net, b);
    EXPECT_NE(std::find(names.begin(), names.end(), "Host"), names.end());
}

TEST_F(MmServiceGuard, NegotiationRequestsLeaveRoomToPairARealOne) {
    MmConsoles net;
    // The table's worth from the ports of one address that answer, and as
    // many again that never answer the token (a forged source's).
    std::vector<std::unique_ptr<MmPeer>> flood;
    for (int i = 0; i < cMmService::kMaxNegotiations; ++i) {
        sMmMessage init;
        init.kind = eMmNegotiateInit;
        init.cookie = 1000u + static_cast<std::uint32_t>(i);
        flood.push_back(std::make_unique<MmPeer>(2));
        Exchange(net, *flood.back(), init);
        flood.push_back(std::make_unique<MmPeer>(3));
        flood.back()->send(net.service.address(), init);
    }
    net.step(1);
    // A real pair, from two other consoles.
    MmPeer a(4);
    MmPeer b(5);
    sMmMessage init;
    init.kind = eMmNegotiateInit;
    init.cookie = 777;
    Exchange(net, a, init);
    init.role = 1;
    sMmMessage toB = Exchange(net, b, init);
    std::vector<sMmMessage> toA = a.take();
    ASSERT_EQ(toA.size(), 1u);
    EXPECT_EQ(toA[0].kind, eMmNegotiatePeer);
    EXPECT_TRUE(toA[0].publicAddress == b.address());
    EXPECT_EQ(toB.kind, eMmNegotiatePeer);
    EXPECT_TRUE(toB.publicAddress == a.address());
    EXPECT_EQ(net.service.counters().pairings, 1u);
}

TEST_F(MmServiceGuard, AListRequestWithAForgedSourceSendsTheVictimNoMoreThanItsSize) {
    MmConsoles net;
    std::vector<std::unique_ptr<MmPeer>> hosts;
    for (std::uint8_t machine = 2; machine <= 3; ++machine) {
        for (int i = 0; i < cMmService::kMaxSessionsPerAddress; ++i) {
            hosts.push_back(std::make_unique<MmPeer>(machine));
            MmPeer& h = *hosts.back();
            ASSERT_EQ(Exchange(net, h, Registration(h, 10u * machine + i, 700u + 10u * machine + i, "Listed")).status,
                      eMmStatusOk);
        }
    }
    const int sessions = net.service.sessionCount();
    ASSERT_EQ(sessions, 2 * cMmService::kMaxSessionsPerAddress);
    // A signed list request that names the victim as its source.
    MmPeer victim(6);
    sMmMessage list;
    list.kind = eMmListRequest;
    MmCopyText(list.gameName, sizeof list.gameName, kTestGameName);
    list.id = 77;
    MmCopyText(list.filter, sizeof list.filter, "gamever='TNET_RC10'");
    const std::uint32_t sent = victim.send(net.service.address(), list);
    net.run(100);
    std::uint32_t received = 0;
    std::vector<sMmMessage> got = victim.take(&received);
    ASSERT_EQ(got.size(), 1u) << "one answer";
    EXPECT_EQ(got[0].kind, eMmListChallenge);
    EXPECT_LE(received, sent) << "no larger than the request";
    net.run(3000);
    EXPECT_TRUE(victim.take().empty()) << "nothing resent";
    // An asker that answers with the token gets the list.
    list.token = got[0].token;
    victim.send(net.service.address(), list);
    net.step(1);
    got = victim.take();
    ASSERT_EQ(got.size(), static_cast<std::size_t>(sessions) + 1);
    EXPECT_EQ(got.back().kind, eMmListEnd);
    EXPECT_EQ(got.back().count, sessions);
}

TEST_F(MmServiceGuard, AListingIsOwnedByItsHostsSecret) {
    MmConsoles net;
    MmConsole& h = net.add("Host");
    MmConsole& b = net.add("Bob");
    net.host(h, 0, true, 8);
    ASSERT_TRUE(net.runUntil([&] { return net.service.sessionCount() == 1; }, 3000));
    const sUdpAddress listed = Loopback(1, h.game.gameInfo().port);
    const sMmProofKey key = MmMakeProofKey(kTestGameName, kTestSecretKey);
    auto forge = [&](const sMmMessage& m) {
        std::uint8_t bytes[kMmMaxDatagram];
        std::uint32_t n = MmWrite(m, &key, bytes, sizeof bytes);
        ASSERT_NE(n, 0u);
        net.service.receive(listed, bytes, n);
    };
    // A signed registration and an unregistration with the host's address
    // as their source but another secret.
    MmPeer forger(1);
    sMmMessage other = Registration(forger, 4242, 0xBAD, "Taken");
    other.privateAddress = listed;
    forge(other);
    sMmMessage end;
    end.kind = eMmUnregister;
    MmCopyText(end.gameName, sizeof end.gameName, kTestGameName);
    end.id = 4242;
    end.secret = 0xBAD;
    forge(end);
    net.run(1000);
    EXPECT_EQ(net.service.sessionCount(), 1);
    EXPECT_EQ(Listed(net, b), std::vector<std::string>{"Host"}) << "the listing is the host's still";
    EXPECT_GT(net.service.counters().notOwner, 0u);
    EXPECT_EQ(h.game.error(), 0) << "the answer meant for the forger changed nothing at the host";

    // A console that answers at that address (the host's successor there)
    // does take the listing over.
    other.token = cMmService::tokenFor(listed, other);
    forge(other);
    EXPECT_EQ(Listed(net, b), std::vector<std::string>{"Taken"});
}

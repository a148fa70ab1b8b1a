// Consoles that host, browse and join through the matchmaking kit over
// loopback, on the LAN and through the service: who is let in and who is
// refused, the lists, negotiation, a wrong key and hostile datagrams.

#include "mm_consoles.h"
#include "net_test_game.h"

#include "platform/matchmaking/gt2.h"
#include "platform/matchmaking/mm_kit.h"
#include "platform/matchmaking/mm_wire.h"
#include "platform/netstack/udp_setup.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_warn.h"
#include "tnet/player_mask.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

using SM = cNetGameSessionManagement;

// TearDown switches the warnings on outright instead of restoring what was set before, and the
// framework runs it even when an ASSERT has left the test body early.
class Matchmaking : public testing::Test {
protected:
    void SetUp() override { NetWarnSetEnabled(false); }
    void TearDown() override { NetWarnSetEnabled(true); }
    static bool Joined(MmConsole& c) { return c.stage() == SM::eJoined; }
};

// A raw UDP socket of the test that speaks to a game socket.
struct Raw {
    // Only the first and last octets are written here; the middle ones and the port keep what
    // sUdpAddress starts with.
    Raw() {
        sUdpAddress local;
        local.address[0] = 127;
        local.address[3] = 1;
        socket.open(local);
    }
    void send(std::uint16_t port, const std::uint8_t* bytes, std::uint32_t length) {
        sUdpAddress to;
        to.address[0] = 127;
        to.address[3] = 1;
        to.port = port;
        socket.sendTo(to, bytes, length);
    }
    // Every datagram waiting: their lengths.
    std::vector<int> drain() {
        std::vector<int> lengths;
        std::uint8_t buffer[2048];
        sUdpAddress from;
        // A negative return ends the loop, so an empty datagram still counts, as a length of 0.
        for (int n; (n = socket.receiveFrom(from, buffer, sizeof buffer)) >= 0;) {
            lengths.push_back(n);
            // The clamp allows for a reported length beyond the buffer. The list keeps the length
            // as reported, while this holds at most 2048 bytes, of the newest datagram only.
            last.assign(buffer, buffer + (n > 2048 ? 2048 : n));
        }
        return lengths;
    }
    cUdpSocket socket;
    std::vector<std::uint8_t> last;
};

// A console of another machine (127.0.0.2) that passes the transport's
// set-up and then says nothing.
struct SilentConsole {
    SilentConsole() {
        sUdpAddress local;
        local.address[0] = 127;
        local.address[3] = 2;
        socket.open(local);
    }
    // The connect and, once challenged, the connect with its token.
    void connect(std::uint16_t port, std::uint64_t secret, std::uint64_t token = 0) {
        sUdpSetup m;
        m.kind = eSetupConnect;
        m.secret = secret;
        m.token = token;
        std::uint8_t bytes[kUdpSetupMaxBytes];
        sUdpAddress to;
        to.address[0] = 127;
        to.address[3] = 1;
        to.port = port;
        // WriteUdpSetup fills the buffer and returns the length used; being an argument, it has
        // finished before sendTo reads the bytes.
        socket.sendTo(to, bytes, WriteUdpSetup(m, bytes));
    }
    // Answers a challenge; the kind of the host's last set-up answer.
    int answer(std::uint16_t port) {
        std::uint8_t buffer[2048];
        sUdpAddress from;
        for (int n; (n = socket.receiveFrom(from, buffer, sizeof buffer)) >= 0;) {
            sUdpSetup m;
            // The size test must come before the parse, so that ReadUdpSetup is never given a
            // length past the end of the buffer. Anything unreadable is skipped and leaves the
            // last kind as it was.
            if (n > 2048 || !ReadUdpSetup(buffer, static_cast<std::uint32_t>(n), m)) continue;
            // Secret and token are both echoed from the challenge, so the console itself has to
            // remember neither between calls.
            if (m.kind == eSetupChallenge) connect(port, m.secret, m.token);
            // Every readable set-up message overwrites this, so an accept or refusal replaces the
            // challenge before it, and a call that finds nothing waiting returns the earlier kind.
            last = m.kind;
        }
        return last;
    }
    cUdpSocket socket;
    int last = 0;
};

}  // namespace

TEST_F(Matchmaking, VerifiedSilentConnectsFromOneAddressAreCappedAndFreedWithinTheSetUpTimeOut) {
    MmConsoles net;
    MmConsole& h = net.add("Host");
    MmConsole& a = net.add("Ann");
    net.host(h, 0, false, 4);
    const std::uint16_t port = h.game.gameInfo().port;
    // Fifty ports of one machine pass the set-up and fall silent after the accept.
    std::vector<std::unique_ptr<SilentConsole>> silent;
    for (int i = 0; i < 50; ++i) {
        silent.push_back(std::make_unique<SilentConsole>());
        // Each console has its own secret, 0x9000 to 0x9031, and sends its first connect without a
        // token.
        silent.back()->connect(port, 0x9000 + static_cast<std::uint64_t>(i));
    }
    // The host has to run before the consoles read. The first pass can bring the challenge and
    // send the token back, the second can bring the accept or refusal, and the third leaves room
    // for a late one.
    for (int pass = 0; pass < 3; ++pass) {
        net.step(10);
        for (auto& c : silent) c->answer(port);
    }
    int accepted = 0;
    for (auto& c : silent) accepted += c->last == eSetupAccept;
    EXPECT_EQ(accepted, cGameSpyCore::kMaxWaitingPerAddress) << "the rest refused as full";
    // The host's own bit is in the mask too, hence the 1 added to the silent connections.
    EXPECT_EQ(CountBits16(h.game.core().connectedMask()), 1 + cGameSpyCore::kMaxWaitingPerAddress);

    // A real joiner from another address gets the slot left, and is in once
    // the silent one being brought in has lost its slot.
    const std::int32_t start = NowMs();
    net.join(a, net.directRecord(h), false);
    // An error also ends the wait, so a refusal shows up in the next check at once instead of
    // after 45 seconds.
    ASSERT_TRUE(net.runUntil([&] { return Joined(a) || a.game.error() != 0; }, 45000));
    EXPECT_EQ(a.game.error(), 0) << "refused: the silent ones held every slot";
    // The bound that matters is this one, far tighter than the wait above: one set-up time-out to
    // free a slot, and two seconds for the join itself.
    EXPECT_LT(NowMs() - start, cGameSpyCore::kConnectTimeoutMs + 2000);
    // Every silent slot is free within the set-up's time-out.
    net.run(cGameSpyCore::kConnectTimeoutMs);
    EXPECT_EQ(h.session().waitingPlayers(), 0);
    // Ann's index is asked of her session, not assumed to be 1, because silent connections were
    // holding slots when she came in.
    EXPECT_EQ(h.players(), PlayerBit(0) | PlayerBit(a.session().getLocalPlayerIndex()));
    // Equal masks show that no connection is left without a player behind it.
    EXPECT_EQ(h.game.core().connectedMask(), h.players());
}

TEST_F(Matchmaking, HostTakesThreeOfFourAndRefusesTheFifthWithZero) {
    MmConsoles net;
    MmConsole& h = net.add("Host");
    // The pointers are taken while further consoles are still being added, so the references that
    // add returns have to stay valid as the set grows.
    MmConsole* c[4];
    for (int i = 0; i < 4; ++i) c[i] = &net.add("P" + std::to_string(i));
    net.host(h, 0, false, 4);
    ASSERT_EQ(h.game.state(), eNetStateHosting);
    for (int i = 0; i < 3; ++i) {
        net.join(*c[i], net.directRecord(h), false);
        // Each console must be in before the next one starts, so the host is known to be full when
        // the last one tries.
        ASSERT_TRUE(net.runUntil([&] { return Joined(*c[i]); }, 5000)) << i;
    }
    EXPECT_EQ(h.players(), 0b1111);
    EXPECT_EQ(c[2]->players(), 0b1111) << "the third joined its peers too";
    // Joining a host at 127.0.0.1 binds 127.0.0.1, the port left to the system.
    EXPECT_EQ(gt2GetLocalIP(c[0]->game.core().socket()), Gt2IpOf(Gt2AddressOf(0x0100007F, 0)));
    EXPECT_NE(gt2GetLocalPort(c[0]->game.core().socket()), 0);
    net.join(*c[3], net.directRecord(h), false);
    ASSERT_TRUE(net.runUntil([&] { return c[3]->game.state() == eNetStateIdle; }, 5000));
    // The same refusal shows twice: the host's value 0 as connectFailReason, and one higher, as 1,
    // in the game's reason. A blocked address, refused with 1, likewise gives reason 2.
    EXPECT_EQ(c[3]->game.error(), eErrorCouldNotConnectToSocket);
    EXPECT_EQ(c[3]->game.reason(), 1) << "refused with 0: full";
    EXPECT_EQ(c[3]->game.core().connectFailReason(), 0);
    EXPECT_EQ(h.players(), 0b1111);
}

TEST_F(Matchmaking, ABlockedAddressIsRefusedWithOneWhileSlotsAreFree) {
    MmConsoles net;
    MmConsole& h = net.add("Host");
    MmConsole& a = net.add("Ann");
    net.host(h, 0, false, 8);
    const std::uint8_t loopback[4] = {127, 0, 0, 1};
    // Blocked before the join starts. The host has eight places and only itself in the game, so a
    // refusal here cannot come from a full session.
    h.game.core().blockPlayerIp(loopback);
    net.join(a, net.directRecord(h), false);
    ASSERT_TRUE(net.runUntil([&] { return a.game.state() == eNetStateIdle; }, 5000));
    EXPECT_EQ(a.game.error(), eErrorCouldNotConnectToSocket);
    EXPECT_EQ(a.game.reason(), 2) << "blocked";
    EXPECT_EQ(h.players(), 0b1);
}

TEST_F(Matchmaking, ClientRefusesPeerConnectionsThatAreNotTheAnnouncedOnes) {
    MmConsoles net;
    MmConsole& h = net.add("Host");
    MmConsole& a = net.add("Ann");
    net.host(h, 0, false, 8);
    net.join(a, net.directRecord(h), false);
    ASSERT_TRUE(net.runUntil([&] { return Joined(a); }, 5000));
    // Ann's socket is the target of the peer connections below, so she has to have joined before
    // it is fetched.
    GT2Socket socket = a.game.core().socket();
    ASSERT_NE(socket, nullptr);
    std::uint16_t port = gt2GetLocalPort(socket);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> message;
    };
    // Index 0 is the host's, taken; 5 was never announced; 16 is no index.
    const Case cases[] = {{"taken index", {0}}, {"no message", {}}, {"two bytes", {5, 5}},
                          {"index 16", {16}},   {"unannounced", {5}}};
    for (const Case& k : cases) {
        GT2Socket peer = nullptr;
        ASSERT_EQ(gt2CreateSocket(&peer, "127.0.0.1:0", 1024, 1024, nullptr), GT2Success);
        struct Seen {
            GT2Result result = GT2Success;
            // Starts at -1, which the callback also stores for an answer without a message, so the
            // expected 0 can only be a byte that was really sent.
            int reason = -1;
            bool done = false;
        } seen;
        GT2ConnectionCallbacks callbacks;
        // The lambda captures nothing and finds its result through the connection's data pointer,
        // which must therefore be set before the callback can run.
        callbacks.connected = [](GT2Connection c, GT2Result result, std::uint8_t* message, int length) {
            auto* s = static_cast<Seen*>(gt2GetConnectionData(c));
            s->result = result;
            s->reason = length ? message[0] : -1;
            s->done = true;
        };
        GT2Connection c = nullptr;
        char to[24];
        std::snprintf(to, sizeof to, "127.0.0.1:%u", port);
        ASSERT_EQ(gt2Connect(peer, &c, to, k.message.data(), static_cast<int>(k.message.size()), 5000, &callbacks,
                             GT2False),
                  GT2Success);
        // Set only once gt2Connect has returned, so this relies on the callback coming later, out
        // of gt2Think, and not from inside the connect.
        gt2SetConnectionData(c, &seen);
        // An index the host has not told of waits a while for it first.
        for (int i = 0; i < 300 && !seen.done; ++i) {
            net.step(10);
            gt2Think(peer);
        }
        EXPECT_TRUE(seen.done) << k.what;
        EXPECT_EQ(seen.result, GT2Rejected) << k.what;
        EXPECT_EQ(seen.reason, 0) << k.what;
        gt2CloseSocket(peer);
    }
    // Still the host and Ann alone: none of the five attempts added a player.
    EXPECT_EQ(a.players(), 0b11);
}

TEST_F(Matchmaking, APeerConnectionBeforeTheHostsWordWaitsForIt) {
    MmConsoles net;
    MmConsole& h = net.add("Host");
    MmConsole& a = net.add("Ann");
    net.host(h, 0, false, 8);
    net.join(a, net.directRecord(h), false);
    ASSERT_TRUE(net.runUntil([&] { return Joined(a); }, 5000));
    GT2Socket peer = nullptr;
    ASSERT_EQ(gt2CreateSocket(&peer, "127.0.0.1:0", 1024, 1024, nullptr), GT2Success);
    // The callback cannot capture a local, so the flag is static. A static is initialised only
    // once, which is why it is cleared again below for a repeated run in the same process.
    static bool accepted = false;
    accepted = false;
    GT2ConnectionCallbacks callbacks;
    callbacks.connected = [](GT2Connection, GT2Result result, std::uint8_t*, int) { accepted = result == GT2Success; };
    GT2Connection c = nullptr;
    char to[24];
    std::snprintf(to, sizeof to, "127.0.0.1:%u", gt2GetLocalPort(a.game.core().socket()));
    const std::uint8_t index = 2;
    ASSERT_EQ(gt2Connect(peer, &c, to, &index, 1, 5000, &callbacks, GT2False), GT2Success);
    // Thirty steps of 10 ms give the request time to arrive and be held. They have to end before
    // Ann gives up waiting for the host's word and refuses.
    for (int i = 0; i < 30; ++i) {
        net.step(10);
        gt2Think(peer);
    }
    EXPECT_FALSE(accepted) << "not yet told of player 2";
    // The host's word comes: player 2 at the peer's address.
    sNetPlayerRecord record{};
    record.address[0] = 127;
    record.address[3] = 1;
    record.port = gt2GetLocalPort(peer);
    // Called straight on Ann's game in place of the host's message. The record has to carry the
    // peer socket's real address and port, since that is what the waiting connection is matched
    // with.
    a.game.startPeerConnection(2, record);
    for (int i = 0; i < 30 && !accepted; ++i) {
        net.step(10);
        gt2Think(peer);
    }
    EXPECT_TRUE(accepted);
    // Player 2 is bit 2, 0b100.
    EXPECT_NE(a.game.core().connectedMask() & 0b100, 0);
    gt2CloseSocket(peer);
}

TEST_F(Matchmaking, JoinFailuresGiveTheirReasons) {
    MmConsoles net;
    MmConsole& a = net.add("Ann");
    MmConsole& b = net.add("Bob");
    // A transport that will not start: no port to connect to.
    ServerRecord nowhere;
    nowhere.publicAddress[0] = 127;
    nowhere.publicAddress[3] = 1;
    nowhere.publicQueryPort = 0;
    net.join(a, nowhere, false);
    net.step(10);
    ASSERT_EQ(a.game.state(), eNetStateIdle);
    EXPECT_EQ(a.game.error(), eErrorCouldNotConnectToSocket);
    EXPECT_EQ(a.game.core().connectState(), cGameSpyCore::eConnectFailed) << "failed, not connecting forever";

    // A failed negotiation with the host: reason 4. Internet, class 2, and
    // nobody answers the service's pairing.
    ServerRecord natted = nowhere;
    // Any port other than 0 will do here: it gets the join past the failure tested above, so that
    // the negotiation is what fails.
    natted.publicQueryPort = 9;
    natted.natClass = 2;
    BrowseFilter any;
    // Bob browses first because a join through negotiation needs a browser; without one it ends at
    // once with reason 10 instead of 4.
    net.browse(b, FreePortPair(), true, &any);
    net.run(200);
    net.join(b, natted, true);
    ASSERT_TRUE(net.runUntil([&] { return b.game.state() == eNetStateIdle; }, 20000, 50));
    EXPECT_EQ(b.game.error(), eErrorCouldNotConnectToSocket);
    EXPECT_EQ(b.game.reason(), 4);
}

TEST_F(Matchmaking, LanAndInternetListsAndAJoinThroughNegotiation) {
    MmConsoles net;
    MmConsole& h = net.add("Host");
    MmConsole& lan = net.add("Lan");
    MmConsole& web = net.add("Web");
    std::uint16_t base = FreePortPair();
    // The LAN browse takes base and the host base + 1, so both ports must be free; 0 means no pair
    // was found.
    ASSERT_NE(base, 0);
    net.host(h, static_cast<std::uint16_t>(base + 1), true, 8);
    ASSERT_EQ(h.game.state(), eNetStateHosting);
    net.run(300);
    ASSERT_EQ(net.service.sessionCount(), 1) << "reported";

    net.browse(lan, base, false);
    ASSERT_TRUE(net.runUntil([&] { return lan.game.isBrowseComplete() != 0; }, 3000));
    int count = 0;
    ServerRecord* list = lan.game.getServerList(&count);
    ASSERT_EQ(count, 1) << "the LAN list";
    EXPECT_STREQ(list[0].hostName, "Host");
    EXPECT_EQ(list[0].publicQueryPort, base + 1);
    EXPECT_EQ(list[0].versionMatch, 1);
    EXPECT_EQ(list[0].mapIndex, 3);
    EXPECT_EQ(list[0].gameType, 4);
    EXPECT_EQ(list[0].maxPlayers, 8);
    EXPECT_EQ(list[0].playerCount, 1);
    lan.game.onClose();

    BrowseFilter filter;
    filter.includeFull = 0;
    filter.mapIndex = 3;
    // The prefix matches the session name "Host", and with its terminator takes three bytes of the
    // field.
    std::strcpy(filter.hostNamePrefix, "Ho");
    net.browse(web, 0, true, &filter);
    ASSERT_TRUE(net.runUntil([&] { return web.game.isBrowseComplete() != 0; }, 3000));
    list = web.game.getServerList(&count);
    ASSERT_EQ(count, 1) << "the internet list";
    // Copied by value, because the list is fetched again below while this record is still needed
    // for the joins.
    ServerRecord chosen = list[0];
    EXPECT_EQ(chosen.natClass, 2) << "the host asks for negotiation";
    EXPECT_EQ(web.game.error(), 0);
    // Only the map differs from the query that found the host, so an empty list must be the map
    // filter's doing.
    filter.mapIndex = 4;
    net.browse(web, 0, true, &filter);
    ASSERT_TRUE(net.runUntil([&] { return web.game.isBrowseComplete() != 0; }, 3000));
    web.game.getServerList(&count);
    EXPECT_EQ(count, 0) << "the filter holds";
    // Put back because the third console browses with this same filter later.
    filter.mapIndex = 3;

    net.join(web, chosen, true);
    ASSERT_TRUE(net.runUntil([&] { return Joined(web); }, 20000));
    EXPECT_EQ(net.service.counters().pairings, 1u) << "reached through negotiation";
    EXPECT_EQ(h.players(), 0b11);

    // A third joins through negotiation and meets the second through it too.
    MmConsole& third = lan;
    // The console used for the LAN list starts afresh here, so it has no internet browser and the
    // join that follows must fail.
    third.game.close();
    third.game.reset();
    net.join(third, chosen, true);
    net.step(10);
    EXPECT_EQ(third.game.error(), eErrorCouldNotConnectToSocket) << "negotiation needs a browser";
    EXPECT_EQ(third.game.reason(), 10);
    // Supplies the browser that the failed join lacked; the same record then works without being
    // fetched anew.
    net.browse(third, 0, true, &filter);
    ASSERT_TRUE(net.runUntil([&] { return third.game.isBrowseComplete() != 0; }, 3000));
    net.join(third, chosen, true);
    ASSERT_TRUE(net.runUntil([&] { return Joined(third); }, 20000))
        << third.game.state() << " " << third.game.error() << " " << third.game.reason() << " stage " << third.stage()
        << " host " << h.session().hostStage() << " web " << web.players() << " pairings " << net.service.counters().pairings << " cookies " << net.service.counters().cookiesPassed << " natq " << h.game.core().natQueueCount() << " badproof " << net.service.counters().badProof;
    EXPECT_EQ(third.players(), 0b111);
    EXPECT_EQ(web.players(), 0b111);
    // One pairing for the second console with the host, one for the third with the host and one
    // for the third with the second make three.
    EXPECT_GE(net.service.counters().pairings, 3u) << "host, and the peer pair";
    for (const std::string& line : net.serviceLog) EXPECT_EQ(line.find(kTestSecretKey), std::string::npos) << line;
}

TEST_F(Matchmaking, TheServiceKeepsAReportingSessionAndForgetsASilentOne) {
    MmConsoles net;
    MmConsole& h = net.add("Host");
    net.host(h, 0, true, 8);
    // Ninety seconds is well past the 60 without a word that end a session, so it can only have
    // lasted through repeated reports.
    net.run(90000, 500);
    EXPECT_EQ(net.service.sessionCount(), 1) << "heartbeats keep it";
    // Stops this console alone; the service goes on running and counting the silence.
    h.frozen = true;
    // Heard from at most 20 s before it went silent: kept for 40 s at least.
    net.run(39000, 500);
    EXPECT_EQ(net.service.sessionCount(), 1);
    // Together 39 and 22 seconds make 61 since the freeze, past the limit even if the last report
    // came right before it. At 39 the silence was at most 20 + 39 = 59 seconds.
    net.run(22000, 500);
    EXPECT_EQ(net.service.sessionCount(), 0) << "60 s without a word";
    h.frozen = false;
    // One second more than the 20 between heartbeats, so at least one falls within the run.
    net.run(21000, 500);
    EXPECT_EQ(net.service.sessionCount(), 1) << "the next heartbeat registers it again";
}

TEST_F(Matchmaking, AWrongKeyIsRefusedAndNoKeyStopsInternetPlay) {
    MmConsoles net;
    MmConsole& h = net.add("Host", "Zq9wX");
    MmConsole& b = net.add("Bob", "Zq9wX");
    MmConsole& n = net.add("Nokey", "");
    MmConsole& l = net.add("Lan", "");
    net.host(h, 0, true);
    // Waits for an error, not for a state, because the refusal has to come back from the service
    // after hosting has begun.
    ASSERT_TRUE(net.runUntil([&] { return h.game.error() != 0; }, 3000));
    EXPECT_EQ(h.game.error(), eErrorCouldNotRegisterGame);
    EXPECT_EQ(h.game.reason(), 10);
    BrowseFilter any;
    net.browse(b, 0, true, &any);
    ASSERT_TRUE(net.runUntil([&] { return b.game.isBrowseComplete() != 0; }, 3000));
    EXPECT_EQ(b.game.error(), eErrorFailureDuringGetGameList);
    EXPECT_EQ(b.game.reason(), 10);
    // Neither the refused host nor the refused browser has left a session behind.
    EXPECT_EQ(net.service.sessionCount(), 0);

    // Core, game and reset go in this order before the next console hosts, and the same is done
    // for the one after it.
    h.game.core().shutdown();
    h.game.close();
    h.game.reset();
    net.host(n, 0, true);
    // Checked without a single step in between: this failure comes from the host call itself and
    // needs no answer from the service.
    EXPECT_EQ(n.game.state(), eNetStateIdle);
    EXPECT_EQ(n.game.error(), eErrorCouldNotCreateSocket) << "internet hosting without a key";
    EXPECT_EQ(n.game.reason(), 10);
    n.game.core().shutdown();
    n.game.close();
    n.game.reset();
    net.host(l, 0, false);
    EXPECT_EQ(l.game.state(), eNetStateHosting) << "LAN works without one";
    // The log is searched line by line, so that a refused key does not turn up in it either.
    for (const std::string& line : net.serviceLog) EXPECT_EQ(line.find("Zq9wX"), std::string::npos) << line;
}

TEST_F(Matchmaking, GuardsHoldAgainstSpoofedAndUnverifiedDatagrams) {
    MmConsoles net;
    MmConsole& h = net.add("Host");
    MmConsole& a = net.add("Ann");
    MmConsole& b = net.add("Bob");
    net.host(h, 0, false, 8);
    net.join(a, net.directRecord(h), false);
    ASSERT_TRUE(net.runUntil([&] { return Joined(a); }, 5000));
    std::uint16_t port = h.game.gameInfo().port;
    Raw raw;
    // A forged connect draws one challenge, no larger; an FE FD query one
    // answer no larger.
    sUdpSetup connect;
    connect.kind = eSetupConnect;
    connect.secret = 0x1234;
    std::uint8_t bytes[64];
    std::uint32_t n = WriteUdpSetup(connect, bytes);
    raw.send(port, bytes, n);
    net.step(10);
    std::vector<int> answers = raw.drain();
    ASSERT_EQ(answers.size(), 1u);
    // The host sends an unproven address no more bytes than it received from it.
    EXPECT_LE(answers[0], static_cast<int>(n));
    // Twelve bytes are written out and the other eight are zero, which makes the query 20 bytes
    // long, the limit for its answer below.
    const std::uint8_t query[20] = {0xFE, 0xFD, kMmVersion, 13, 0, 0, 0, 0, 0, 0, 0, 9};
    raw.send(port, query, sizeof query);
    net.step(10);
    answers = raw.drain();
    // No answer at all is accepted as well, so the length may be looked at only when there is one.
    ASSERT_LE(answers.size(), 1u);
    if (!answers.empty()) {
        EXPECT_LE(answers[0], 20);
    }
    net.run(2000);
    EXPECT_TRUE(raw.drain().empty()) << "nothing resent toward an unverified address";

    // Fifteen unverified connects take no slot: a real joiner still gets in.
    for (int i = 0; i < 15; ++i) {
        Raw spoof;
        // A new secret and a new socket each time, so the host cannot take these for repeats of
        // one connect.
        connect.secret = 0x5000 + static_cast<std::uint64_t>(i);
        n = WriteUdpSetup(connect, bytes);
        spoof.send(port, bytes, n);
    }
    net.join(b, net.directRecord(h), false);
    // The host and Ann hold two of eight places. Had six of the fifteen connects taken one each,
    // Bob would have been refused.
    ASSERT_TRUE(net.runUntil([&] { return Joined(b); }, 5000));

    // A spoofed close (a bye without the connection's secret) changes nothing.
    sUdpSetup bye;
    bye.kind = eSetupBye;
    // This secret belongs to none of the connections made in the test.
    bye.secret = 0x777;
    n = WriteUdpSetup(bye, bytes);
    raw.send(port, bytes, n);
    net.run(100);
    EXPECT_EQ(h.players(), 0b111);
    // Either counter may have taken the datagram, so only their sum is checked.
    EXPECT_GT(gt2GetCounters(h.game.core().socket()).unproven + gt2GetCounters(h.game.core().socket()).strangers, 0u);
}

TEST_F(Matchmaking, ShortDataAndNegotiationFromOthersAreNotTaken) {
    MmConsoles net;
    MmConsole& h = net.add("Host");
    net.host(h, 0, true, 8);
    cGameSpyCore& core = h.game.core();
    const std::uint8_t fe[1] = {0xFE};
    const std::uint8_t magic[5] = {0xFD, 0xFC, 0x1E, 0x66, 0x6A};
    // The callback is called directly, without a socket in between; false means the core did not
    // take the message. In the address the first octet is the low byte, so 0x0100007F is
    // 127.0.0.1.
    EXPECT_FALSE(core.unrecognizedMessageCallback(core.socket(), 0x0100007F, 9, fe, 1));
    EXPECT_FALSE(core.unrecognizedMessageCallback(core.socket(), 0x0100007F, 9, magic, 5));
    // A negotiation under way takes its peer only from the service.
    int calls = 0;
    // Counts every call, success or failure, so that a count of 0 proves the negotiation was left
    // alone entirely.
    auto done = [](bool, const std::uint8_t*, std::uint16_t, int, void* data) { ++*static_cast<int*>(data); };
    const std::uint8_t none[4] = {};
    ASSERT_EQ(core.queueNatNegotiation(77, 1, 0, none, 0, done, &calls), 1);
    net.step(10);
    sMmMessage peer;
    peer.kind = eMmNegotiatePeer;
    // The same cookie as the negotiation queued above, so the message cannot be passed over for
    // naming another one.
    peer.cookie = 77;
    peer.role = 1;
    peer.publicAddress.address[0] = 127;
    peer.publicAddress.address[3] = 1;
    peer.publicAddress.port = 4444;
    std::uint8_t bytes[64];
    std::uint32_t n = MmWrite(peer, nullptr, bytes, sizeof bytes);
    Raw raw;
    raw.send(h.game.gameInfo().port, bytes, n);
    net.run(100);
    EXPECT_EQ(calls, 0) << "not from the service's address";
    // The queued negotiation holds a pointer to calls, which is destroyed before net because it
    // was declared later. Cancelling here ends that use while the counter still exists.
    core.cancelNatNegotiations();
}

TEST_F(Matchmaking, ASocketErrorEndsTheNegotiationsOnIt) {
    MmConsoles net;
    MmConsole& h = net.add("Host");
    net.host(h, 0, true, 8);
    cGameSpyCore& core = h.game.core();
    int failed = 0;
    auto done = [](bool success, const std::uint8_t*, std::uint16_t, int, void* data) {
        if (!success) ++*static_cast<int*>(data);
    };
    const std::uint8_t none[4] = {};
    ASSERT_EQ(core.queueNatNegotiation(91, 1, 0, none, 0, done, &failed), 1);
    // Queued behind the first, so the error meets one negotiation that is running and one that is
    // still waiting.
    ASSERT_EQ(core.queueNatNegotiation(92, 1, 0, none, 0, done, &failed), 1);
    net.step(10);
    ASSERT_EQ(NNActiveCount(), 1) << "the head runs on the game socket";
    // Stands in for a real socket failure. The error, the reason and the active count are checked
    // before any further step, so they must be settled inside this call.
    core.socketErrorCallback(core.socket());
    EXPECT_EQ(h.game.error(), eErrorUnexpectedTermination);
    EXPECT_EQ(h.game.reason(), 8);
    EXPECT_EQ(NNActiveCount(), 0) << "nothing goes on using the closed socket";
    // Time for the queue to work through what is left; both callbacks must have reported failure
    // by the end of it.
    net.run(200);
    EXPECT_EQ(failed, 2) << "the queue fails without a socket";
}

TEST_F(Matchmaking, RandomAndMutatedDatagramsChangeNothing) {
    MmConsoles net;
    MmConsole& h = net.add("Host");
    MmConsole& a = net.add("Ann");
    std::uint16_t base = FreePortPair();
    net.host(h, static_cast<std::uint16_t>(base + 1), true, 8);
    net.run(200);
    ServerRecord direct = net.directRecord(h);
    net.join(a, direct, false);
    ASSERT_TRUE(net.runUntil([&] { return Joined(a); }, 5000));
    // The fixed seed gives the same datagrams in every run; only their timing can differ.
    std::mt19937 random(43);
    Raw raw;
    // Rows shorter than six bytes are filled up with zeros, and those zeros are copied into the
    // datagram too: {0xE6} becomes E6 00 00 00 00 00.
    const std::uint8_t prefixes[][6] = {{0xE5, 1, 2, 0}, {0xE6}, {0xFE, 0xFD, kMmVersion}, {0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2},
                                        {'M', 'M', kMmVersion}};
    const std::uint16_t targets[] = {h.game.gameInfo().port, gt2GetLocalPort(a.game.core().socket()),
                                     net.service.address().port};
    for (int i = 0; i < 3000; ++i) {
        std::uint8_t bytes[1500];
        // Lengths run from 0 to 1499, so empty datagrams and ones shorter than their prefix occur
        // as well.
        std::uint32_t length = random() % sizeof bytes;
        for (std::uint32_t k = 0; k < length; ++k) bytes[k] = static_cast<std::uint8_t>(random());
        const auto& p = prefixes[random() % 5];
        // A datagram shorter than six bytes gets only as much of the prefix as it has room for.
        std::memcpy(bytes, p, length < 6 ? length : 6);
        // Comes after the prefix so that it overwrites the fourth byte, in about half the
        // datagrams long enough, with a value from 0 to 15.
        if (length > 3 && random() % 2) bytes[3] = static_cast<std::uint8_t>(random() % 16);
        raw.send(targets[random() % 3], bytes, length);
        // Sixty steps in all, so about fifty datagrams pile up across the three sockets before
        // anyone reads.
        if (i % 50 == 0) net.step(10);
    }
    net.run(500);
    raw.drain();
    EXPECT_EQ(h.players(), 0b11) << "the session holds its players";
    EXPECT_EQ(a.players(), 0b11);
    EXPECT_EQ(h.game.error(), 0);
    EXPECT_EQ(a.game.error(), 0);
    EXPECT_EQ(net.service.sessionCount(), 1);
}

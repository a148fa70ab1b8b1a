// The matchmaking core's own rules: the blocked list, the filter text, the
// browse records, the negotiation queue, reporting's state changes and the
// availability answers.

#include "mm_consoles.h"
#include "net_test_game.h"

#include "platform/matchmaking/gsi_available.h"
#include "platform/matchmaking/mm_filter.h"
#include "platform/matchmaking/server_browser.h"
#include "platform/netstack/net_stack.h"
#include "tnet/net_warn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Warnings are off while a test runs. TearDown also runs after a failed ASSERT, so the next suite
// finds them on again.
class MatchmakingCore : public testing::Test {
protected:
    void SetUp() override { NetWarnSetEnabled(false); }
    void TearDown() override { NetWarnSetEnabled(true); }
};

// Gives the filter as a string for comparing, or a marker that no filter text can equal when the
// core refuses. The buffer holds 255 characters and the end.
std::string Filter(const BrowseFilter& f) {
    char text[256];
    if (!cGameSpyCore::buildFilter(f, "TNET_RC10", text)) return "<refused>";
    return text;
}

}  // namespace

TEST_F(MatchmakingCore, BlockedListKeepsOneOfEachAndReplacesTheOldest) {
    cBlockedAddressList list;
    const std::uint8_t a[4] = {10, 0, 0, 1};
    list.add(a);
    list.add(a);
    EXPECT_EQ(list.count(), 1);
    // Sixteen more addresses after the first make 17 for 16 places, so the last one has to push
    // out the oldest.
    for (int i = 2; i <= 17; ++i) {
        const std::uint8_t b[4] = {10, 0, 0, static_cast<std::uint8_t>(i)};
        list.add(b);
    }
    EXPECT_EQ(list.count(), 16);
    EXPECT_FALSE(list.contains(a)) << "the 17th replaced the first";
    const std::uint8_t last[4] = {10, 0, 0, 17};
    EXPECT_TRUE(list.contains(last));
    list.clear();
    EXPECT_FALSE(list.contains(last));
}

TEST_F(MatchmakingCore, FilterTextHasItsClausesInOrder) {
    BrowseFilter any;
    // An untouched BrowseFilter asks for the version alone. Setting this to 0 is what adds the
    // last clause, as the next pair of checks shows.
    any.includeFull = 0;
    EXPECT_EQ(Filter(any), "gamever='TNET_RC10' and numplayers != maxplayers");
    BrowseFilter full;
    EXPECT_EQ(Filter(full), "gamever='TNET_RC10'");

    BrowseFilter all;
    all.friendlyFire = 1;
    // 0 is a value to ask for, not "unset": it gives a clause of its own.
    all.teamBalancing = 0;
    all.gameVariant = 2;
    all.gameType = 4;
    all.mapIndex = 3;
    all.maxPlayers = 8;
    all.minPlayers = 2;
    std::strcpy(all.hostNamePrefix, "ab");
    all.includeFull = 0;
    EXPECT_EQ(Filter(all),
              "gamever='TNET_RC10' and FRIENDLY_FIRE = '1' and TEAM_BALANCING = '0' and gamevariant = '2' and "
              "gametype = '4' and MAP_INDEX = '3' and maxplayers = '8' and numplayers >= '2' and hostname like "
              "'ab%' and numplayers != maxplayers");
    sMmFilter parsed;
    EXPECT_TRUE(MmParseFilter(Filter(all).c_str(), parsed)) << "the service takes what the core writes";

    BrowseFilter quoted;
    // A quote would end the text in the middle of the name. The '%' after "ab" in the result is
    // the one the core adds, not the one typed here.
    std::strcpy(quoted.hostNamePrefix, "a'b%");
    EXPECT_EQ(Filter(quoted), "gamever='TNET_RC10' and hostname like 'ab%'") << "quote and percent dropped";

    BrowseFilter huge;
    // Each number takes 11 characters. Written out, the version, the seven numbers and the host
    // name come to 279.
    huge.friendlyFire = huge.teamBalancing = huge.gameVariant = huge.gameType = -2000000000;
    huge.mapIndex = huge.maxPlayers = huge.minPlayers = -2000000000;
    std::strcpy(huge.hostNamePrefix, "abcdefghijklmno");
    EXPECT_EQ(Filter(huge), "<refused>") << "over 255 characters: refused, never cut";
}

TEST_F(MatchmakingCore, ServiceGrammarRefusesAnythingElse) {
    sMmFilter f;
    // Each text has one fault: empty, no quotes, an "or", a repeated clause, a name without '%', a
    // number too large, a sign, a trailing semicolon, and a '%' inside the name.
    for (const char* bad : {"", "gamever=TNET", "gamever='TNET_RC10' or 1=1", "gamever='X' and maxplayers = '8' and maxplayers = '8'",
                            "gamever='X' and hostname like 'a'", "gamever='X' and gametype = '1000'",
                            "gamever='X' and gametype = '-1'", "gamever='X';", "gamever='X' and hostname like 'a%b%'"}) {
        EXPECT_FALSE(MmParseFilter(bad, f)) << bad;
    }
    // A bare '%' is the empty prefix and is allowed.
    EXPECT_TRUE(MmParseFilter("gamever='X' and hostname like '%'", f));
}

TEST_F(MatchmakingCore, BrowseRecordsTakeKeysClampedAndClassified) {
    MmConsoles net(false);
    MmConsole& c = net.add("Ann");
    c.game.core().open(&c.game);
    ServerRecord records[4];
    // A LAN browse without a service still makes the list the callbacks fill.
    sNetGameSettings s;
    s.address[0] = 127;
    s.address[3] = 1;
    s.port = FreePortPair();
    // The last argument is in bytes: four records of 60 make 240 and so a capacity of 4.
    c.game.setServerAddress(s, nullptr, records, sizeof records);
    ASSERT_EQ(c.game.core().serverCapacity(), 4);
    _SBServer server;
    server.publicAddress.address[0] = 10;
    server.publicAddress.address[3] = 7;
    server.publicAddress.port = 2000;
    server.direct = true;
    // Appends a pair and does not look for the same key, so a key given twice stands in the list
    // twice. This matters for "gamever" further down.
    auto key = [&](const char* k, const char* v) {
        std::strcpy(server.keys[server.keyCount].key, k);
        std::strcpy(server.keys[server.keyCount].value, v);
        ++server.keyCount;
    };
    key("numplayers", "12abc");
    key("maxplayers", "abc");
    key("MAP_INDEX", "999");
    // The escape ends at 'l' because that is no hex digit. A letter from a to f in its place would
    // become part of the escape.
    key("hostname", "a very\x01long host name that goes on\x01");
    key("gamever", "TNET_RC10");
    key("AVG_PING", "99999999999999");
    // Called directly, as the browser would do it, with the core as the last argument, so the
    // record's fields can be checked without a service.
    cGameSpyCore::serverBrowserCallback(c.game.core().browser(), sbc_serveradded, &server, &c.game.core());
    int count = 0;
    ServerRecord* list = c.game.getServerList(&count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].playerCount, 12) << "leading digits";
    EXPECT_EQ(list[0].maxPlayers, 0) << "no digits";
    EXPECT_EQ(list[0].mapIndex, 255) << "clamped to its u8 field";
    // The text is too large for an int and is clamped to the greatest one.
    EXPECT_EQ(list[0].averagePing, 2147483647);
    EXPECT_EQ(std::strlen(list[0].hostName), 23u);
    EXPECT_STREQ(list[0].hostName, "a very?long host name t") << "control bytes are replaced";
    EXPECT_EQ(list[0].versionMatch, 1);
    EXPECT_EQ(list[0].natClass, 0) << "direct";
    EXPECT_EQ(list[0].size, 60u);

    // An update of one not listed is ignored; a deleted one stays with version match 0.
    _SBServer other = server;
    // The copy differs from the listed server in its port alone, so the port must be part of what
    // tells servers apart.
    other.publicAddress.port = 2001;
    cGameSpyCore::serverBrowserCallback(c.game.core().browser(), sbc_serverupdated, &other, &c.game.core());
    EXPECT_EQ(c.game.getServerList(&count), list);
    EXPECT_EQ(count, 1);
    // The entry keeps its place, so positions and pointers a caller holds into the list still mean
    // the same server.
    cGameSpyCore::serverBrowserCallback(c.game.core().browser(), sbc_serverdeleted, &server, &c.game.core());
    c.game.getServerList(&count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(list[0].versionMatch, 0);
    key("gamever", "OTHER");
    // Place 4 holds the first "gamever", the fifth key added above. Overwriting it makes both
    // entries say OTHER, so the result does not depend on which of them a lookup finds.
    server.keys[4] = server.keys[server.keyCount - 1];
    server.publicAddress.port = 2002;
    cGameSpyCore::serverBrowserCallback(c.game.core().browser(), sbc_serveradded, &server, &c.game.core());
    c.game.getServerList(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[1].versionMatch, 0) << "another version lists with version match 0";

    // NAT classes: behind another NAT, not direct; same NAT as ours.
    _SBServer natted = server;
    natted.publicAddress.port = 2003;
    natted.direct = false;
    cGameSpyCore::serverBrowserCallback(c.game.core().browser(), sbc_serveradded, &natted, &c.game.core());
    _SBServer privateOne = server;
    privateOne.publicAddress.port = 2004;
    // direct is still true in this copy, so the class of 2 expected below comes from the private
    // address.
    privateOne.hasPrivate = true;
    privateOne.privateAddress.address[0] = 192;
    cGameSpyCore::serverBrowserCallback(c.game.core().browser(), sbc_serveradded, &privateOne, &c.game.core());
    c.game.getServerList(&count);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(list[2].natClass, 2);
    EXPECT_EQ(list[3].natClass, 2) << "a private address other than the public one";
    // The four places are taken by ports 2000, 2002, 2003 and 2004. The deleted first server still
    // fills one.
    _SBServer fifth = server;
    fifth.publicAddress.port = 2005;
    cGameSpyCore::serverBrowserCallback(c.game.core().browser(), sbc_serveradded, &fifth, &c.game.core());
    c.game.getServerList(&count);
    EXPECT_EQ(count, 4) << "a full list drops more";
}

TEST_F(MatchmakingCore, CapacityIsTheBytesOverTheRecordSize) {
    // The capacities here and in the test above rest on this size. 32768 / 60 is 546 with 8 bytes
    // left over, and those hold no record.
    static_assert(sizeof(ServerRecord) == 60);
    EXPECT_EQ(32768 / sizeof(ServerRecord), 546u);
    MmConsoles net(false);
    MmConsole& c = net.add("Ann");
    // Static, because 600 records are 36000 bytes, a lot for a stack. That is more than the 32768
    // passed below, so the count stays inside the array.
    static ServerRecord records[600];
    sNetGameSettings s;
    s.address[0] = 127;
    s.address[3] = 1;
    s.port = FreePortPair();
    c.game.setServerAddress(s, nullptr, records, 32768);
    EXPECT_EQ(c.game.core().serverCapacity(), 546);
}

TEST_F(MatchmakingCore, NegotiationQueueFailsTogetherAndRefusesThe65th) {
    MmConsoles net(false);
    MmConsole& c = net.add("Ann");
    cGameSpyCore& core = c.game.core();
    std::vector<int> failed;
    // Notes the player of each failed negotiation. It captures nothing, so the vector comes in
    // through data and has to outlive the queue's entries.
    auto record = [](bool success, const std::uint8_t*, std::uint16_t, int player, void* data) {
        if (!success) static_cast<std::vector<int>*>(data)->push_back(player);
    };
    const std::uint8_t none[4] = {};
    // The player numbers 0, 1 and 2 show in the result both that each entry failed and in which
    // order.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(core.queueNatNegotiation(100 + i, 0, i, none, 0, record, &failed), 1);
    // No socket: the head cannot start and everything queued fails with it.
    core.update();
    EXPECT_EQ(failed, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(core.natQueueCount(), 0);

    // The queue was emptied by the failure above, so these 64 fill it exactly.
    for (int i = 0; i < 64; ++i) ASSERT_EQ(core.queueNatNegotiation(i, 0, 1, none, 0, record, &failed), 1);
    EXPECT_EQ(core.queueNatNegotiation(64, 0, 1, none, 0, record, &failed), 0) << "the 65th";
    failed.clear();
    // The entries are dropped without a callback, so whoever cancels must not wait to be told.
    core.cancelNatNegotiations();
    EXPECT_TRUE(failed.empty()) << "cancel calls none";
    EXPECT_EQ(core.natQueueCount(), 0);
}

TEST_F(MatchmakingCore, StateChangesAtZeroFiveAndAHalfAndEleven) {
    MmConsoles net;
    MmConsole& h = net.add("Host");
    net.host(h, 0, false);
    ASSERT_EQ(h.game.state(), eNetStateHosting) << h.game.error() << " " << h.game.reason();
    cGameSpyCore& core = h.game.core();
    // Looks at the counter before each 100 ms step and notes the time when it has risen. A change
    // sent in the first step is noted as 100. Sends before the call are left out, since the count
    // starts from the current value.
    auto sentAt = [&](std::int32_t total, std::vector<std::int32_t>& times) {
        int before = core.stateChangesSent();
        for (std::int32_t t = 0; t <= total; t += 100) {
            if (core.stateChangesSent() != before) {
                times.push_back(t);
                before = core.stateChangesSent();
            }
            net.step(100);
        }
    };
    std::vector<std::int32_t> times;
    core.requestStateChange();
    sentAt(20000, times);
    ASSERT_EQ(times.size(), 3u);
    // The first change goes out in the step right after the request, not after a wait.
    EXPECT_EQ(times[0], 100);
    EXPECT_EQ(times[1] - times[0], 5500);
    EXPECT_EQ(times[2] - times[0], 11000);

    times.clear();
    core.requestStateChange();
    // The first change of this request goes out in this step, before sentAt starts looking, so it
    // is not among the times.
    net.step(2000);
    core.requestStateChange();  // restarts the count, not the time
    sentAt(25000, times);
    // The first went during the 2 s step; the rest 5.5, 11 and 16.5 s after it.
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times[1] - times[0], 5500);
    EXPECT_EQ(times[2] - times[0], 11000);
    // The next change comes 5.5 s after one sent early in the 2 s step, so about 3.4 s or more
    // must pass here. Had the second request restarted the time as well, a change would have shown
    // at once.
    EXPECT_EQ(times[0] + 2100 >= 5500, true);
}

TEST_F(MatchmakingCore, AvailabilityAnswersMapToStates) {
    // Pairs of the service's answer and the expected state. The unknown answer 7 gives the same
    // state as 1, and answer 0 leaves the state at 1, where it stands right after the start.
    const std::pair<std::uint8_t, int> table[] = {{1, 2}, {2, 3}, {3, 4}, {7, 2}, {0, 1}};
    for (auto [answer, state] : table) {
        MmConsoles net(true, answer);
        MmConsole& c = net.add("Ann");
        c.game.core().startAvailabilityCheck();
        EXPECT_EQ(c.game.core().getAvailabilityState(), 1);
        net.run(200);
        EXPECT_EQ(c.game.core().getAvailabilityState(), state) << "answer " << int(answer);
        // The check has no handle, so it is ended here before the next round starts one against
        // its own service.
        GSICancelAvailableCheck();
    }
}

TEST_F(MatchmakingCore, TheBrowserAndTheAvailabilityCheckSendFromTheCardsAddress) {
    MmConsoles net(false);
    // The interface comes up with 127.0.0.2; a service of the test's at 127.0.0.1.
    const std::uint8_t card[4] = {127, 0, 0, 2};
    // Set before the browser and the check are made, so that both have it when they open their
    // sockets.
    NetStackSetAddress(card);
    cUdpSocket service;
    sUdpAddress at;
    at.address[0] = 127;
    at.address[3] = 1;
    ASSERT_TRUE(service.open(at));
    // local() carries the port the system chose, so requests to the service now come to the test's
    // own socket.
    MmSetServiceAddress(service.local());
    // Returns the address the next datagram came from. After 100 tries it gives an empty address,
    // so a request that was not sent fails the check instead of hanging the test.
    auto sender = [&] {
        std::uint8_t buffer[2048];
        sUdpAddress from;
        for (int i = 0; i < 100; ++i) {
            if (service.receiveFrom(from, buffer, sizeof buffer) >= 0) return from;
            AdvanceMs(1);
        }
        return sUdpAddress{};
    };
    ServerBrowser sb = ServerBrowserNew(kTestGameName, kTestGameName, kTestSecretKey, 0, 20, 1, nullptr, nullptr);
    ASSERT_NE(sb, nullptr);
    ASSERT_EQ(ServerBrowserUpdate(sb, 1, 1, nullptr, 0, "gamever='TNET_RC10'"), sbe_noerror);
    sUdpAddress from = sender();
    // The card and the service differ just in the last byte, 2 against 1, so that byte tells them
    // apart.
    EXPECT_EQ(from.address[3], 2) << "the list request came from the card's address";
    ServerBrowserFree(sb);
    GSIStartAvailableCheck(kTestGameName);
    from = sender();
    EXPECT_EQ(from.address[3], 2) << "the availability request came from the card's address";
    GSICancelAvailableCheck();
    // Both settings belong to the process and not to net, so they are put back by hand for the
    // tests that follow.
    const std::uint8_t loopback[4] = {127, 0, 0, 1};
    NetStackSetAddress(loopback);
    MmSetServiceAddress(sUdpAddress{});
}

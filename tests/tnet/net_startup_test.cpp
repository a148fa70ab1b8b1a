// The network start-up over the stack stand-in: configurations from the
// card, the connection's results, the status texts and the link as the
// matchmaking game watches it.

#include "mm_consoles.h"
#include "net_test_game.h"

#include "core/host_log.h"
#include "platform/netstack/ez_net_ctl.h"
#include "platform/netstack/net_stack.h"
#include "tnet/eenet_load.h"
#include "tnet/net_config_list.h"
#include "tnet/net_connection.h"
#include "tnet/net_modules.h"
#include "tnet/net_status_texts.h"
#include "tnet/net_warn.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

std::set<std::string>& Loaded() {
    static std::set<std::string> loaded;
    return loaded;
}

// Modules that load unless named in Refused().
std::set<std::string>& Refused() {
    static std::set<std::string> refused;
    return refused;
}

class NetStartup : public testing::Test {
protected:
    void SetUp() override {
        NetWarnSetEnabled(false);
        NetModuleServices s;
        s.load = [](const char* name, int, const char*) {
            if (Refused().count(name)) return false;
            Loaded().insert(name);
            return true;
        };
        s.isLoaded = [](const char* name) { return Loaded().count(name) != 0; };
        s.unload = [](const char* name) {
            Loaded().erase(name);
            return true;
        };
        s.markNotLoaded = [](const char* name) { Loaded().erase(name); };
        SetNetModuleServices(s);
        // The process id keeps test processes running at the same time apart. Tests within one
        // process get the same path again, so TearDown must delete it.
        folder = fs::temp_directory_path() / ("netstartup_" + std::to_string(::getpid()));
        fs::create_directories(folder / "port0-slot0");
        ezNetCnfSetCardFolder(folder.c_str());
        HostLogOpen((folder / "log.txt").c_str());
    }
    void TearDown() override {
        GetNetConnection().disconnect();
        GetNetConfigList().close();
        ezNetCtlSetUpAfterQueries(2);
        ezNetCtlSetProviderError(0);
        ezNetCtlSetStatusFails(false);
        NetStackSetLinkUp(true);
        SetNetStatusLanguage(1);
        const std::uint8_t loopback[4] = {127, 0, 0, 1};
        NetStackSetAddress(loopback);
        SetNetModuleServices(NetModuleServices{});
        Loaded().clear();
        Refused().clear();
        ezNetCnfSetCardFolder(nullptr);
        HostLogOpen(nullptr);
        fs::remove_all(folder);
        NetWarnSetEnabled(true);
    }
    // The temporary stream replaces the old file and closes at the end of the statement, so the
    // text is written out before the next load() reads it.
    void WriteConfigs(const std::string& text) { std::ofstream(folder / "port0-slot0" / "NETCNF.TXT") << text; }
    ezNetCnfProperties Adapter() {
        ezNetCnfProperties p;
        std::strcpy(p.name, "Home");
        p.connectionType = 3;
        p.address[0] = 127;
        p.address[3] = 1;
        return p;
    }

    std::string Log() {
        std::ifstream in(folder / "log.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path folder;
};

}  // namespace

TEST_F(NetStartup, ConfigurationsLoadFromTheCard) {
    cNetConfigList& list = GetNetConfigList();
    // SetUp makes the card's folder but no NETCNF.TXT: a missing file counts as an empty list, not
    // as a failure.
    EXPECT_EQ(list.load("mc0:"), cNetConfigList::eLoaded) << "a card without configurations";
    EXPECT_EQ(list.getCount(), 0);

    WriteConfigs("NETCNF 1\nHome;3;127.0.0.1\nModem;2;10.0.0.2\n");
    ASSERT_EQ(list.load("mc0:"), cNetConfigList::eLoaded);
    ASSERT_EQ(list.getCount(), 2);
    EXPECT_STREQ(list.getEntry(2)->name, "Modem");
    EXPECT_EQ(list.getEntry(0), nullptr);
    EXPECT_EQ(list.getEntry(3), nullptr) << "numbers outside 1..count give none";
    EXPECT_EQ(list.getEntryName(1)->connectionType, 3);
    EXPECT_TRUE(Loaded().count("EZNETCNF.IRX"));

    // Each bad file breaks one thing: this one the heading, with a good entry below it, the next
    // the connection type, 9, below a good heading. That keeps the two error codes apart.
    WriteConfigs("NETCFG\nHome;3;127.0.0.1\n");
    EXPECT_EQ(list.load("mc0:"), cNetConfigList::eFailed);
    EXPECT_EQ(list.error(), cNetConfigList::eErrorMagic);
    WriteConfigs("NETCNF 1\nHome;9;127.0.0.1\n");
    EXPECT_EQ(list.load("mc0:"), cNetConfigList::eFailed);
    EXPECT_EQ(list.error(), cNetConfigList::eErrorCorrupt);
    // The file with type 9 is still on the card, so eErrorGeneral in place of eErrorCorrupt shows
    // that a refused module is reported ahead of the file's contents.
    Refused().insert("NETCNF.IRX");
    EXPECT_EQ(list.load("mc0:"), cNetConfigList::eFailed);
    EXPECT_EQ(list.error(), cNetConfigList::eErrorGeneral);
}

TEST_F(NetStartup, ConnectionResults) {
    cNetConnection& c = GetNetConnection();
    ezNetCnfProperties modem = Adapter();
    modem.connectionType = 2;
    c.connect(modem);
    EXPECT_EQ(c.result(), cNetConnection::eResultNoInterface) << "a modem";
    // Finished without one pollConnect(): the refusal is made inside connect().
    EXPECT_EQ(c.finished(), 1);
    c.disconnect();

    c.connect(Adapter());
    ASSERT_EQ(c.finished(), 0);
    EXPECT_EQ(c.pollsLeft(), 1375);
    for (int i = 0; i < 10 && !c.finished() && c.getStatus() != cNetConnection::kStateUp; ++i) c.pollConnect();
    EXPECT_EQ(c.getStatus(), cNetConnection::kStateUp);
    EXPECT_STREQ(GetLocalIpAddress(), "127.0.0.1") << "the configured address, up and not loopback";
    c.disconnect();
    EXPECT_FALSE(c.interfaceAttached());

    ezNetCtlSetUpAfterQueries(-1);
    c.connect(Adapter());
    // With -1 the interface does not come up, so only the poll budget can end the attempt. Cut
    // from 1375 to 5, it is used up by the fifth pollConnect().
    c.setPollsLeft(5);
    int polls = 0;
    while (!c.finished() && polls < 10) {
        c.pollConnect();
        ++polls;
    }
    EXPECT_EQ(polls, 5);
    EXPECT_EQ(c.result(), cNetConnection::eResultTimedOut);
    c.disconnect();

    ezNetCtlSetUpAfterQueries(2);
    c.connect(Adapter());
    // The link drops after connect(), so it is the poll that finds it gone, and one poll is
    // enough.
    NetStackSetLinkUp(false);
    c.pollConnect();
    EXPECT_EQ(c.result(), cNetConnection::eResultNoLink);
}

TEST_F(NetStartup, StatusTextsFollowTheLanguage) {
    cNetConnection& c = GetNetConnection();
    SetNetStatusLanguage(4);
    c.connect(Adapter());
    while (!c.finished() && c.getStatus() != cNetConnection::kStateUp) c.pollConnect();
    EXPECT_STREQ(c.statusText(), "Mit Netzwerk verbunden");
    SetNetStatusLanguage(6);
    EXPECT_NE(Log().find("ezNetCtlSetLanguage unsupported language 6"), std::string::npos);
    SetNetStatusLanguage(-1);
    EXPECT_NE(Log().find("unsupported language -1"), std::string::npos) << "below 0 refused too";
    c.getStatus();
    EXPECT_STREQ(c.statusText(), "Mit Netzwerk verbunden") << "the texts stay";
    // A hex escape runs on through any hex digits after it. Here a space and an s come next, so
    // each one stays a single byte.
    EXPECT_STREQ(NetStatusText(2, 2, 3), "Connect\xE9 au r\xE9seau") << "ISO 8859-1";
}

TEST_F(NetStartup, DisconnectEndsItsPollAfterFiveSeconds) {
    cNetConnection& c = GetNetConnection();
    c.connect(Adapter());
    while (!c.finished() && c.getStatus() != cNetConnection::kStateUp) c.pollConnect();
    // A control library whose interface never says down.
    ezNetCtlSetStuckDisconnecting(true);
    std::int32_t before = NowMs();
    // disconnect() waits inside the call, by the network clock. The checks allow less than 100 ms
    // over the 5000 for the last step of the wait.
    c.disconnect();
    EXPECT_GE(NowMs() - before, 5000);
    EXPECT_LT(NowMs() - before, 5100);
    EXPECT_NE(Log().find("did not go down in 5000 ms"), std::string::npos);
    // TearDown does not clear this switch, and it calls disconnect() itself, so the switch must be
    // off before the test ends.
    ezNetCtlSetStuckDisconnecting(false);
}

TEST_F(NetStartup, LinkLossClearsLinkUpOnlyAfterThreeSeconds) {
    MmConsoles net(false);
    MmConsole& a = net.add("Ann");
    cNetConnection& c = GetNetConnection();
    c.connect(Adapter());
    while (!c.finished() && c.getStatus() != cNetConnection::kStateUp) c.pollConnect();
    net.run(1500, 100);
    NetStackSetLinkUp(false);
    net.run(2500, 100);
    EXPECT_TRUE(a.game.isLinkUp()) << "down 2.5 s";
    NetStackSetLinkUp(true);
    // Longer than the one-second poll spacing, so at least one poll sees the link up. Without that
    // the 2.5 s already spent down could run on into the next drop.
    net.run(1100, 100);
    EXPECT_TRUE(a.game.isLinkUp());

    // Polled once a second: cleared at the first poll more than 3000 ms
    // after the first poll that saw it down.
    NetStackSetLinkUp(false);
    std::int32_t dropped = NowMs();
    std::int32_t cleared = -1;
    for (std::int32_t t = 0; t < 6000 && cleared < 0; t += 100) {
        net.step(100);
        if (!a.game.isLinkUp()) cleared = NowMs();
    }
    ASSERT_GE(cleared, 0);
    // The first poll that sees it down comes within a poll's spacing of
    // the drop; the clearing poll is the first more than 3000 ms after it.
    EXPECT_GT(cleared - dropped, 3000);
    // Up to one spacing passes before a poll sees the drop and up to one more after the 3000 ms,
    // each 1000 ms plus a 100 ms step: 5200 ms at most.
    EXPECT_LE(cleared - dropped, 3000 + 2 * 1100);
    EXPECT_FALSE(a.game.isNetworkUp());
}

TEST_F(NetStartup, IdentityStringsKeepTheirLengths) {
    MmConsoles net(false);
    MmConsole& a = net.add("Ann");
    // Both setters cut instead of refusing: 40 characters become 32, and the 16-character version
    // loses its final F.
    a.game.setGameName(std::string(40, 'g').c_str());
    a.game.setGameVersion("0123456789ABCDEF");
    EXPECT_EQ(std::string(a.game.gameName()), std::string(32, 'g'));
    EXPECT_STREQ(a.game.gameVersion(), "0123456789ABCDE");
    EXPECT_EQ(std::strlen(a.game.getLocalAddressText()), 16u);
}

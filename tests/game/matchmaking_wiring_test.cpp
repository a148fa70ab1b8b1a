// The matchmaking kit and the network start-up as the game composes them:
// modules load from the disc's network module folder through the game's
// module table, and the kit runs in the kit arena.

#include "disctool/startup_files.h"
#include "game/game_hooks.h"
#include "game/iop_modules.h"
#include "game/platform_settings.h"
#include "platform/iop/iop.h"
#include "platform/netstack/ez_net_cnf.h"
#include "platform/netstack/stack_log.h"
#include "support/temp_disc.h"
#include "tnet/game_spy_net_game.h"
#include "tnet/net_config_list.h"
#include "tnet/net_connection.h"
#include "tnet/net_kit_memory.h"
#include "tnet/net_warn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The whole line must match, so a load with arguments is found only when its "args" part is given
// too.
bool Logged(const std::string& line) {
    const auto& log = IopCallLog();
    return std::find(log.begin(), log.end(), line) != log.end();
}

// The module table, call log, connection and configuration list are reached through global
// functions and outlast a test, so SetUp and TearDown both put shared state back.
struct MatchmakingWiring : ::testing::Test {
    TempDisc disc;
    void SetUp() override {
        InstallGameHooks();
        std::string error;
        ASSERT_TRUE(WriteStartupFiles(disc.Root(), error)) << error;
        SetDevicePrefix("cdrom0:");
        SetModuleDevice("cdrom0:");
        // The modules load afresh, whatever an earlier test left loaded.
        for (int i = 0; i < cIrxModuleList::kModules; ++i) GetIrxModuleList().at(i).MarkNotLoaded();
        // Loads logged by an earlier test would otherwise satisfy Logged() in this one.
        IopClearCallLog();
        std::filesystem::create_directories(disc.Root() + "/card/port0-slot0");
        // This single entry is what the first test counts and connects with, and its last field is
        // the local address expected there. The unnamed stream closes at the end of the statement,
        // so the file is complete before it is read.
        std::ofstream(disc.Root() + "/card/port0-slot0/NETCNF.TXT") << "NETCNF 1\nHome;3;127.0.0.1\n";
        ezNetCnfSetCardFolder((disc.Root() + "/card").c_str());
    }
    void TearDown() override {
        GetNetConnection().disconnect();
        GetNetConfigList().close();
        // The folder setting outlives the fixture and must not go on naming this test's disc.
        ezNetCnfSetCardFolder(nullptr);
        for (int i = 0; i < cIrxModuleList::kModules; ++i) GetIrxModuleList().at(i).MarkNotLoaded();
    }
};

}  // namespace

TEST_F(MatchmakingWiring, StartUpLoadsNetworkModulesFromTheirFolder) {
    cNetConfigList& list = GetNetConfigList();
    ASSERT_EQ(list.load("mc0:"), cNetConfigList::eLoaded);
    EXPECT_EQ(list.getCount(), 1);
    EXPECT_TRUE(Logged("load cdrom0:\\TNETMODS\\EZNETCNF.IRX;1"));
    EXPECT_TRUE(Logged("load cdrom0:\\TNETMODS\\NETCNF.IRX;1 args 64"));
    cNetConnection& c = GetNetConnection();
    // The only entry is fetched with index 1, not 0.
    c.connect(*list.getEntryName(1));
    ASSERT_EQ(c.finished(), 0) << c.result();
    while (!c.finished() && c.getStatus() != cNetConnection::kStateUp) c.pollConnect();
    // The loop also ends when the connection finishes without coming up, so the state still has to
    // be checked.
    EXPECT_EQ(c.getStatus(), cNetConnection::kStateUp);
    EXPECT_TRUE(Logged("load cdrom0:\\TNETMODS\\ENT_SMAP.IRX;1"));
    EXPECT_STREQ(GetLocalIpAddress(), "127.0.0.1");
    c.disconnect();
    EXPECT_FALSE(c.interfaceAttached());
}

TEST_F(MatchmakingWiring, TheKitRunsInItsArena) {
    NetWarnSetEnabled(false);
    EXPECT_NE(GetStackLogSink(), nullptr) << "the stack's lines go to the game's log";
    {
        cGameSpyNetGame game;
        game.reset();
        // The arena must exist after reset() and before host(), which needs it for the transport.
        ASSERT_TRUE(NetKitHeapExists());
        sNetGameSettings s;
        s.playerName = "Host";
        s.sessionName = "Wired";
        s.address[0] = 127;
        s.address[3] = 1;
        s.maxPlayers = 4;
        game.host(s);
        game.update(1);
        EXPECT_EQ(game.state(), eNetStateHosting) << game.error();
        EXPECT_NE(game.core().socket(), nullptr) << "the transport came from the kit arena";
        game.close();
        // close() gives the arena up, and no reset() follows, so the second host() runs with the
        // same settings but without it.
        EXPECT_FALSE(NetKitHeapExists());
        // Without the arena nothing is made.
        game.host(s);
        game.update(2);
        EXPECT_EQ(game.error(), eErrorCouldNotCreateSocket);
    }
    // The block has ended, so the game's destructor has also run with warnings off.
    NetWarnSetEnabled(true);
}

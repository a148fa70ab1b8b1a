// Two multiplayer programs on 127.0.0.1: one hosts, the other finds it by a
// LAN browse of its port and joins; both load the level, the client asks to
// synchronise, both play MP_1, the host follows the client's replicated
// position, and when the host quits the client ends with error 7. Also the
// options that choose hosting or joining.

#include "cardtool/card_folder_tool.h"
#include "disctool/demo_front_end_pad.h"
#include "disctool/demo_level.h"
#include "disctool/demo_player.h"
#include "disctool/startup_files.h"
#include "mmservice/mm_service.h"
#include "platform/kernel/clock_source.h"
#include "platform/netstack/udp_socket.h"
#include "programs/common/host_options.h"
#include "support/run_command.h"
#include "support/test_folders.h"
#include "support/temp_disc.h"

#include "loopback_pair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

}  // namespace

TEST(NetworkedPair, HostOrJoinOptions) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        bool join;
        std::uint16_t port;
        int size;
    } cases[] = {
        {{"mpgame"}, true, false, 0, 4},
        {{"mpgame", "--host", "--session-size", "2"}, true, false, 0, 2},
        {{"mpgame", "--join", "127.0.0.1:2000", "--session-size", "1"}, true, true, 2000, 1},
        {{"mpgame", "--join", "127.0.0.1"}, false, false, 0, 4},
        {{"mpgame", "--join", "127.0.0.1:0"}, false, false, 0, 4},
        {{"mpgame", "--session-size", "3"}, false, false, 0, 4},
        {{"mpgame", "--session-size", "8"}, false, false, 0, 4},
    };
    for (const Case& c : cases) {
        HostOptions o;
        std::string error;
        EXPECT_EQ(ParseHostOptions(static_cast<int>(c.args.size()), c.args.data(), o, error), c.ok) << c.args.back();
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(o.join, c.join);
        EXPECT_EQ(o.joinPort, c.port);
        EXPECT_EQ(o.sessionSize, c.size);
    }
}

TEST(NetworkedPair, AClientJoinsLoadsTheLevelAndEndsWithTheHost) {
    TempDisc disc;
    std::string error;
    ASSERT_TRUE(WriteStartupFiles(disc.Root(), error)) << error;
    ASSERT_TRUE(WriteDemoLevel(disc.Root(), error)) << error;
    for (const char* card : {"host", "client"}) {
        // The log-on page lists the configurations of the card in port 0.
        const std::string cards = disc.HostPath(std::string("cards/") + card);
        std::filesystem::create_directories(cards);
        ASSERT_TRUE(CardToolNew(cards, 0, 0, 8000, error)) << error;
        ASSERT_TRUE(CardToolNetConfig(cards, 0, {"Loopback"}, {}, error)) << error;
    }
    const std::uint16_t port = FreePairPort();
    ASSERT_NE(port, 0);
    const std::string common = "--disc " + disc.Root() + " --clock real ";
    const std::string hostLog = disc.HostPath("host.log");
    const std::string clientLog = disc.HostPath("client.log");
    auto host = std::async(std::launch::async, [&] {
        return RunBuiltProgram("mpgame", common + "--card " + disc.HostPath("cards/host") + " --net-port " +
                                             std::to_string(port) + " --frames 600 --log " + hostLog);
    });
    // The host is up before the client looks for it.
    for (int i = 0; i < 100 && ReadFile(hostLog).find("hosting a game") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const CommandResult client = RunBuiltProgram(
        "mpgame", common + "--card " + disc.HostPath("cards/client") + " --lan --join 127.0.0.1:" +
                      std::to_string(port) + " --frames 1200 --log " + clientLog);
    const CommandResult hosted = host.get();
    EXPECT_EQ(hosted.status, 0) << hosted.out;
    EXPECT_EQ(client.status, 0) << client.out;
    const std::string h = ReadFile(hostLog);
    const std::string c = ReadFile(clientLog);
    EXPECT_NE(h.find("Player Joined: #1"), std::string::npos) << h;
    EXPECT_NE(h.find("Synchronise request (24) from player 1"), std::string::npos) << h;
    EXPECT_NE(c.find("front end: joined as player 1"), std::string::npos) << c;

    // Both load the demo disc's one level, MP_1, the host's map 0.
    EXPECT_TRUE(std::filesystem::is_directory(disc.HostPath("LEVELS/MP_1")));
    for (const std::string* log : {&h, &c}) {
        EXPECT_NE(log->find("sections: section 1 is in slot"), std::string::npos) << *log;
        EXPECT_EQ(log->find("the level did not load"), std::string::npos) << *log;
    }
    EXPECT_NE(c.find("Load level directive (22): map 0, round 0"), std::string::npos) << c;
    // A synchronise is read in play only, and the host sends it once it plays
    // itself: both are in GAME on the same map.
    EXPECT_NE(c.find("Synchronised (15): map 0, round 0"), std::string::npos) << c;
    // Remote players are logged only in play (or on its end screens, which
    // an error or a round end opens: neither happens before the host quits).
    EXPECT_EQ(h.find("net: error"), std::string::npos) << h;

    // The host follows the client's player: its remote record moves with it
    // and ends where the client's own log put it last.
    std::vector<std::string> seen;
    for (std::size_t at = h.find("Player 1 at "); at != std::string::npos; at = h.find("Player 1 at ", at + 1)) {
        const std::size_t from = at + std::strlen("Player 1 at ");
        const std::string where = h.substr(from, h.find(" heading", from) - from);
        if (seen.empty() || seen.back() != where) seen.push_back(where);
    }
    EXPECT_GE(seen.size(), 3u) << "the client's replicated position, moving";
    const std::size_t ended = c.find("net: error 7: Session over or network disconnected");
    ASSERT_NE(ended, std::string::npos) << c;
    // The error screen opens through the menus' interface with the flow's text.
    EXPECT_NE(c.find("menus: overlay 8 opens: \"Session over or network disconnected\"", ended), std::string::npos) << c;
    const std::size_t last = c.rfind("player 0: state ", ended);
    ASSERT_NE(last, std::string::npos) << c;
    const std::size_t from = c.find(" at ", last) + 4;
    const std::string clientAt = c.substr(from, c.find('\n', from) - from);
    ASSERT_FALSE(seen.empty());
    // The host logs once a second over a real clock, so its last line may
    // come a step or two of the client's move before the end. The client
    // logs its player's eye, the host the feet the avatar replicates.
    float hx = 0, hy = 0, hz = 0, cx = 0, cy = 0, cz = 0;
    ASSERT_EQ(std::sscanf(seen.back().c_str(), "%f,%f,%f", &hx, &hy, &hz), 3) << seen.back();
    ASSERT_EQ(std::sscanf(clientAt.c_str(), "%f,%f,%f", &cx, &cy, &cz), 3) << clientAt;
    EXPECT_LT(std::hypot(hx - cx, hy - (cy - kDemoPlayerEye), hz - cz), 12.0f)
        << seen.back() << " against " << clientAt << ", where the client last logged its own player";
}

// The pages walked by the demo's pad scripts, over the matchmaking service
// (run here, with a key of the test's own): the host logs on, accepts the
// agreement, passes the check, types "Ann" and creates a team deathmatch
// with friendly fire changed on the advanced page; the joiner types "Bob",
// finds it with max players 16 and joins "Ann_GAME" from the list;
// both reach the level.
TEST(NetworkedPair, PadScriptsWalkTheHostAndTheJoinerThroughThePagesOverTheService) {
    TempDisc disc;
    std::string error;
    ASSERT_TRUE(WriteStartupFiles(disc.Root(), error)) << error;
    ASSERT_TRUE(WriteDemoLevel(disc.Root(), error)) << error;
    for (const char* card : {"host", "client"}) {
        const std::string cards = disc.HostPath(std::string("cards/") + card);
        std::filesystem::create_directories(cards);
        ASSERT_TRUE(CardToolNew(cards, 0, 0, 8000, error)) << error;
        ASSERT_TRUE(CardToolNetConfig(cards, 0, {"Loopback"}, {}, error)) << error;
    }
    disc.Write("host-pad.txt", DemoFrontEndPadScript("host"));
    disc.Write("client-pad.txt", DemoFrontEndPadScript("join"));
    const std::uint16_t port = FreePairPort();
    ASSERT_NE(port, 0);

    // The service, with a game name and key the programs take from the key file.
    const std::string keyFile = disc.HostPath("identity");
    std::ofstream(keyFile) << "game pagesdemo\nkey t3stk3y\n";
    sMmServiceOptions options;
    options.local.address[0] = 127;
    options.local.address[3] = 1;
    std::snprintf(options.identity.gameName, sizeof options.identity.gameName, "pagesdemo");
    std::snprintf(options.identity.secretKey, sizeof options.identity.secretKey, "t3stk3y");
    options.identity.valid = true;
    const ClockMode clock = ClockSourceMode();
    ClockSourceSetMode(ClockMode::Real);
    cMmService service;
    ASSERT_TRUE(service.open(options));
    std::atomic<bool> stop{false};
    std::thread pump([&] {
        while (!stop) {
            service.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const std::string common = "--disc " + disc.Root() + " --clock real --pages --mm-service 127.0.0.1:" +
                               std::to_string(service.address().port) + " ";
    const std::string env = "MM_KEY_FILE='" + keyFile + "' ";
    const std::string mpgame = std::string("'") + GameBinaryDir() + "/bin/mpgame' ";
    const std::string hostLog = disc.HostPath("host.log");
    const std::string clientLog = disc.HostPath("client.log");
    auto host = std::async(std::launch::async, [&] {
        return RunCommand(env + mpgame + common + "--card " + disc.HostPath("cards/host") + " --host --net-port " +
                          std::to_string(port) + " --frames 3000 --pad " + disc.HostPath("host-pad.txt") + " --log " +
                          hostLog + " 2>&1");
    });
    for (int i = 0; i < 1200 && ReadFile(hostLog).find("hosting a game") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const CommandResult client =
        RunCommand(env + mpgame + common + "--card " + disc.HostPath("cards/client") + " --join 127.0.0.1:" +
                   std::to_string(port) + " --frames 2000 --pad " + disc.HostPath("client-pad.txt") + " --log " +
                   clientLog + " 2>&1");
    const CommandResult hosted = host.get();
    stop = true;
    pump.join();
    service.close();
    ClockSourceSetMode(clock);
    EXPECT_EQ(hosted.status, 0) << hosted.out;
    EXPECT_EQ(client.status, 0) << client.out;
    const std::string h = ReadFile(hostLog);
    const std::string c = ReadFile(clientLog);
    for (const std::string* log : {&h, &c}) {
        EXPECT_NE(log->find("front end: page 9 EULA.layout"), std::string::npos) << *log;
        EXPECT_NE(log->find("front end: the matchmaking service is available"), std::string::npos) << *log;
        EXPECT_NE(log->find("front end: page 6 PlayOnline.layout"), std::string::npos) << *log;
        EXPECT_EQ(log->find("pad script: the run ended still waiting"), std::string::npos) << *log;
        EXPECT_NE(log->find("sections: section 1 is in slot"), std::string::npos) << *log;
    }
    EXPECT_NE(h.find("front end: hosting a game of up to 16 players as \"Ann_GAME\""), std::string::npos) << h;
    // Team deathmatch, its presets' ten minutes, friendly fire turned off.
    EXPECT_NE(h.find("front end: game type 2, map 0, time limit 600 s, score limit 0, friendly fire 0"),
              std::string::npos)
        << h;
    EXPECT_NE(h.find("Player Joined: #1"), std::string::npos) << h;
    EXPECT_NE(c.find("front end: the search listed 1 sessions"), std::string::npos) << c;
    // Next Sort twice from the list's buttons, then the row joined.
    const std::size_t sorted = c.find("front end: Sorting by Number of players");
    EXPECT_NE(c.find("front end: Sorting by Map"), std::string::npos) << c;
    EXPECT_NE(sorted, std::string::npos) << c;
    EXPECT_LT(sorted, c.find("front end: joining \"Ann_GAME\"")) << c;
    EXPECT_NE(c.find("front end: joining \"Ann_GAME\""), std::string::npos) << c;
    EXPECT_NE(c.find("front end: joined as player 1"), std::string::npos) << c;
    EXPECT_NE(c.find("Load level directive (22): map 0, round 0"), std::string::npos) << c;
}

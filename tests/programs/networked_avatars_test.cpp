// Two multiplayer programs on 127.0.0.1 play a deathmatch on the demo level
// with the match's avatars: the host grants each a spawn point, the
// joiner's player appears on the host as a networked soldier that walks
// with him, and when the joiner dies (the pages' kill) he watches through
// the spectator until he respawns at a granted point.

#include "cardtool/card_folder_tool.h"
#include "disctool/demo_level.h"
#include "disctool/demo_net_avatars.h"
#include "disctool/startup_files.h"
#include "pad_script/pad_script_writer.h"
#include "platform/netstack/udp_socket.h"
#include "support/run_command.h"
#include "support/temp_disc.h"

#include "loopback_pair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The positions the host logged for the joiner's soldier, in order.
std::vector<std::array<float, 3>> SoldierPlaces(const std::string& log) {
    std::vector<std::array<float, 3>> out;
    const std::string key = "Player 1 at ";
    for (std::size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
        const std::size_t line = log.find('\n', at);
        const std::size_t soldier = log.find(", soldier ", at);
        if (soldier == std::string::npos || soldier > line) continue;
        const std::size_t place = log.find(" at ", soldier) + 4;
        std::array<float, 3> p{};
        if (std::sscanf(log.c_str() + place, "%f,%f,%f", &p[0], &p[1], &p[2]) == 3) out.push_back(p);
    }
    return out;
}

}  // namespace

TEST(NetworkedAvatars, TheJoinersSoldierWalksOnTheHostAndHisDeathLeadsToTheSpectatorAndARespawn) {
    TempDisc disc;
    std::string error;
    ASSERT_TRUE(WriteStartupFiles(disc.Root(), error)) << error;
    DemoLevelOptions level;
    level.netAvatars = true;
    ASSERT_TRUE(WriteDemoLevel(disc.Root(), error, level)) << error;
    for (const char* card : {"host", "client"}) {
        const std::string cards = disc.HostPath(std::string("cards/") + card);
        std::filesystem::create_directories(cards);
        ASSERT_TRUE(CardToolNew(cards, 0, 0, 8000, error)) << error;
        ASSERT_TRUE(CardToolNetConfig(cards, 0, {"Loopback"}, {}, error)) << error;
    }
    // Both take the weapon choice as the pages would and press select to
    // spawn; the joiner walks forward, later kills himself from the pause
    // menu, and presses select again until he is back.
    MenuScriptWriter hostMenu;
    hostMenu.Call(30, "ConfirmSpawnChoice");
    MenuScriptWriter clientMenu;
    clientMenu.Call(30, "ConfirmSpawnChoice").Call(600, "KillLocalPlayer");
    // Select is pressed again and again, as a player would until the
    // respawn takes it (a client waits for the host at first).
    PadScriptWriter hostPad;
    hostPad.After("menu script: ConfirmSpawnChoice");
    for (int k = 1; k <= 12; ++k) hostPad.Later(30 * k, 0, "cross").Later(30 * k + 4, 0, "-");
    PadScriptWriter clientPad;
    clientPad.After("menu script: ConfirmSpawnChoice");
    for (int k = 1; k <= 12; ++k) clientPad.Later(30 * k, 0, "cross").Later(30 * k + 4, 0, "-");
    clientPad.After("net: local avatar spawned").Later(60, 0, "-", 128, 0).Later(400, 0, "-");
    clientPad.After("menu script: KillLocalPlayer");
    for (int k = 1; k <= 12; ++k) clientPad.Later(60 * k, 0, "cross").Later(60 * k + 4, 0, "-");
    const std::string files[4] = {disc.HostPath("host.menu"), disc.HostPath("client.menu"), disc.HostPath("host.pad"),
                                  disc.HostPath("client.pad")};
    ASSERT_TRUE(WriteText(files[0], hostMenu.Text()));
    ASSERT_TRUE(WriteText(files[1], clientMenu.Text()));
    ASSERT_TRUE(WriteText(files[2], hostPad.Text()));
    ASSERT_TRUE(WriteText(files[3], clientPad.Text()));

    const std::uint16_t port = FreePairPort();
    ASSERT_NE(port, 0);
    const std::string common = "--disc " + disc.Root() + " --clock real --game-type 1 ";
    const std::string hostLog = disc.HostPath("host.log");
    const std::string clientLog = disc.HostPath("client.log");
    auto host = std::async(std::launch::async, [&] {
        return RunBuiltProgram("mpgame", common + "--card " + disc.HostPath("cards/host") + " --net-port " +
                                             std::to_string(port) + " --menu-script " + files[0] + " --pad " +
                                             files[2] + " --frames 2400 --log " + hostLog);
    });
    for (int i = 0; i < 100 && ReadFile(hostLog).find("hosting a game") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const CommandResult client =
        RunBuiltProgram("mpgame", common + "--card " + disc.HostPath("cards/client") + " --lan --join 127.0.0.1:" +
                                      std::to_string(port) + " --menu-script " + files[1] + " --pad " + files[3] +
                                      " --frames 2400 --log " + clientLog);
    const CommandResult hosted = host.get();
    EXPECT_EQ(hosted.status, 0) << hosted.out;
    EXPECT_EQ(client.status, 0) << client.out;
    const std::string h = ReadFile(hostLog);
    const std::string c = ReadFile(clientLog);

    // Both spawn at the host's points.
    EXPECT_NE(h.find("(SERVER) Player 1 given spawn point #"), std::string::npos) << h;
    EXPECT_NE(h.find("net: local avatar spawned"), std::string::npos) << h;
    EXPECT_NE(c.find("(CLIENT) Valid respawn point received #"), std::string::npos) << c;
    EXPECT_NE(c.find("net: local avatar spawned"), std::string::npos) << c;

    // On the host the joiner is a networked soldier, and it walks with him.
    EXPECT_NE(h.find("net: player 1 shows as a networked soldier"), std::string::npos) << h;
    const std::vector<std::array<float, 3>> places = SoldierPlaces(h);
    ASSERT_GE(places.size(), 2u) << h;
    float walked = 0;
    for (const auto& p : places)
        walked = std::max(walked, std::hypot(p[0] - places.front()[0], p[2] - places.front()[2]));
    EXPECT_GT(walked, 50.0f) << "the soldier moves over the floor as the joiner walks";

    // The joiner's death: one report, seen on the host; he watches through
    // the spectator, then respawns and shows as a new soldier.
    EXPECT_EQ(Count(c, "Local player killed by bullet from player 1"), 1u) << c;
    EXPECT_NE(h.find("Player 1 died from bullet fired by player 1"), std::string::npos) << h;
    const std::size_t killed = c.find("menu script: KillLocalPlayer");
    ASSERT_NE(killed, std::string::npos) << c;
    const std::size_t watching = c.find("net: spectator view at", killed);
    ASSERT_NE(watching, std::string::npos) << c;
    EXPECT_NE(c.find("net: local avatar spawned", watching), std::string::npos) << c;
    EXPECT_GE(Count(h, "net: player 1 shows as a networked soldier"), 2u) << h;
}

// The demo's networked matches as `scripts/play --match` plays them: two
// built multiplayer programs on 127.0.0.1, driven only by the match's pad
// and menu scripts and the disc. In the deathmatch both are placed at the
// host's points, the joiner falls, the host scores him and drops his
// pickups, one of which the host takes once the joiner is back; in search
// and destroy the host plants and the bomb goes off. Each log ends with the
// score tables, and the two agree.

#include "cardtool/card_folder_tool.h"
#include "disctool/demo_level.h"
#include "disctool/demo_match_scripts.h"
#include "disctool/startup_files.h"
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

// The score table lines a log ends with.
std::vector<std::string> Tables(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("scores: ", 0) == 0) out.push_back(line);
    return out;
}

// The heights the host logged for the joiner's soldier.
std::vector<float> SoldierHeights(const std::string& log) {
    std::vector<float> out;
    const std::string key = "Player 1 at ";
    for (std::size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
        const std::size_t line = log.find('\n', at);
        const std::size_t soldier = log.find(", soldier ", at);
        if (soldier == std::string::npos || soldier > line) continue;
        float p[3];
        if (std::sscanf(log.c_str() + log.find(" at ", soldier) + 4, "%f,%f,%f", &p[0], &p[1], &p[2]) == 3)
            out.push_back(p[1]);
    }
    return out;
}

// The two consoles' logs of a match of the game type, each program ended
// with status 0; empty when something could not be set up.
struct MatchLogs {
    std::string host, joiner;
};

MatchLogs PlayMatch(int gameType, int hostFrames) {
    TempDisc disc;
    std::string error;
    if (!WriteStartupFiles(disc.Root(), error)) return {};
    DemoLevelOptions level;
    level.netAvatars = true;
    if (!WriteDemoLevel(disc.Root(), error, level)) return {};
    std::string pads[2], menus[2];
    for (int c = 0; c < 2; ++c) {
        const std::string card = disc.HostPath("cards/" + std::to_string(c));
        std::filesystem::create_directories(card);
        if (!CardToolNew(card, 0, 0, 8000, error) || !CardToolNetConfig(card, 0, {"Loopback"}, {}, error)) return {};
        const DemoMatchScripts scripts = BuildDemoMatchScripts(gameType, c);
        pads[c] = disc.HostPath("console-" + std::to_string(c) + ".pad");
        menus[c] = disc.HostPath("console-" + std::to_string(c) + ".menu");
        if (!WriteText(pads[c], scripts.pad) || !WriteText(menus[c], scripts.menu)) return {};
    }
    const std::uint16_t port = FreePairPort();
    if (port == 0) return {};
    const std::string common = "--disc " + disc.Root() + " --clock real --game-type " + std::to_string(gameType) + " ";
    auto args = [&](int c) {
        return common + "--card " + disc.HostPath("cards/" + std::to_string(c)) + " --menu-script " + menus[c] +
               " --pad " + pads[c] + " --log " + disc.HostPath("console-" + std::to_string(c) + ".log");
    };
    const std::string hostLog = disc.HostPath("console-0.log");
    // The host ends the game; the joiner plays on until it has gone.
    auto host = std::async(std::launch::async, [&] {
        return RunBuiltProgram("mpgame", args(0) + " --net-port " + std::to_string(port) + " --frames " +
                                             std::to_string(hostFrames));
    });
    for (int i = 0; i < 200 && ReadFile(hostLog).find("hosting a game") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const CommandResult joined =
        RunBuiltProgram("mpgame", args(1) + " --net-port " + std::to_string(port - 1) + " --lan --join 127.0.0.1:" +
                                      std::to_string(port) + " --frames " + std::to_string(hostFrames + 900));
    const CommandResult hosted = host.get();
    EXPECT_EQ(hosted.status, 0) << hosted.out;
    EXPECT_EQ(joined.status, 0) << joined.out;
    return {ReadFile(hostLog), ReadFile(disc.HostPath("console-1.log"))};
}

}  // namespace

TEST(MatchDemo, ADeathmatchOfTwoConsolesEndsWithTheSameTablesOnBoth) {
    const MatchLogs logs = PlayMatch(1, 3000);
    const std::string& h = logs.host;
    const std::string& j = logs.joiner;

    // Both are placed at the host's points; the joiner's soldier stands on
    // the floor on the host.
    EXPECT_NE(h.find("(SERVER) Player 1 given spawn point #"), std::string::npos) << h;
    EXPECT_NE(h.find("net: local avatar spawned"), std::string::npos) << h;
    EXPECT_NE(j.find("net: local avatar spawned"), std::string::npos) << j;
    const std::vector<float> heights = SoldierHeights(h);
    ASSERT_FALSE(heights.empty()) << h;
    for (float y : heights) EXPECT_LT(std::fabs(y), 5.0f) << "the soldier stands by its feet, not its eye";

    // The death, announced on both and scored on the host, and the drops.
    EXPECT_NE(j.find("Local player killed by bullet from player 1"), std::string::npos) << j;
    EXPECT_NE(j.find("MW_GEN_KILLS_YOUYOURSELF"), std::string::npos) << j;
    EXPECT_NE(h.find("Player 1 died from bullet fired by player 1"), std::string::npos) << h;
    EXPECT_NE(h.find("MW_GEN_SUICIDE"), std::string::npos) << h;
    EXPECT_NE(j.find("(CLIENT) Round score updated"), std::string::npos) << j;
    EXPECT_NE(h.find("(SERVER) Dropped pickup 2 (100) in slot 0"), std::string::npos) << h;
    EXPECT_NE(h.find("(SERVER) Dropped pickup 75 (50) in slot 1"), std::string::npos) << h;
    EXPECT_NE(j.find("Pickup 2 (100) dropped in slot 0"), std::string::npos) << j;
    EXPECT_NE(j.find("Pickup 75 (50) dropped in slot 1"), std::string::npos) << j;
    // The host takes one once the joiner is back, and the joiner hears of it.
    EXPECT_NE(h.find("pickups: took the pickup in slot"), std::string::npos) << h;
    EXPECT_NE(j.find("Player 0 took the pickup in slot"), std::string::npos) << j;

    // The tables: the suicide costs the joiner a point; both logs agree.
    const std::vector<std::string> hostTables = Tables(h), joinerTables = Tables(j);
    const std::vector<std::string> expected = {
        "scores: round table: team 2 0, team 4 0", "scores: round table: player 1 score -1 kills 0",
        "scores: game table: team 2 0, team 4 0"};
    EXPECT_EQ(hostTables, expected) << h;
    EXPECT_EQ(joinerTables, hostTables) << j;
}

TEST(MatchDemo, ASearchAndDestroyPlantGoesOffOnBothAndTheTablesAgree) {
    const MatchLogs logs = PlayMatch(8, 3600);
    const std::string& h = logs.host;
    const std::string& j = logs.joiner;
    // The host attacks from site A's side, the joiner defends from B's.
    EXPECT_NE(h.find("net: local avatar spawned for team 2"), std::string::npos) << h;
    EXPECT_NE(j.find("net: local avatar spawned for team 4"), std::string::npos) << j;
    EXPECT_NE(h.find("net: the local player stands at bomb site 0"), std::string::npos) << h;
    // The plant, told on both; 30 seconds on the bomb goes off on both and
    // kills them both.
    for (const std::string* log : {&h, &j}) {
        const std::size_t planted = log->find("MW_OBJ_BOMBPLANT_A");
        ASSERT_NE(planted, std::string::npos) << *log;
        EXPECT_NE(log->find("MW_OBJ_COMPLETE_A", planted), std::string::npos) << *log;
    }
    EXPECT_NE(h.find("Local player killed by grenade from player 0"), std::string::npos) << h;
    EXPECT_NE(h.find("Player 1 killed by grenade thrown by player 1"), std::string::npos) << h;
    // The planter: 5 for the plant, 5 for the blast, -1 for his own death.
    const std::vector<std::string> hostTables = Tables(h), joinerTables = Tables(j);
    const std::vector<std::string> expected = {
        "scores: round table: team 2 0, team 4 0", "scores: round table: player 0 score 9 kills 0",
        "scores: round table: player 1 score -1 kills 0", "scores: game table: team 2 0, team 4 0"};
    EXPECT_EQ(hostTables, expected) << h;
    EXPECT_EQ(joinerTables, hostTables) << j;
}

// scripts/match: a match of four consoles through the matchmaking service,
// every one walked through the front end's pages by its own pad script.

#include "support/run_command.h"
#include "support/temp_disc.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string Match(const std::string& args) {
    return "bash '" + std::string(GameSourceDir()) + "/scripts/match' " + args + " 2>&1";
}

}  // namespace

TEST(MatchScript, FourPlayersMeetThroughTheServicePlayAndEndWithTheHostsTables) {
    TempDisc folder;
    const std::string out = folder.HostPath("match");
    // The host's frames count its pages too: the joiners, started once it
    // hosts, need as many for theirs, then the spawn and their walk.
    const CommandResult run = RunCommand(Match("--bin '" + std::string(GameBinaryDir()) + "' --out '" + out +
                                               "' --frames 4200 4 1"));
    EXPECT_EQ(run.status, 0) << run.out;
    for (int c = 0; c < 4; ++c) {
        const std::string verdict = "console " + std::to_string(c) + (c == 0 ? " (host)" : " (joiner)") + ": ok: ";
        EXPECT_NE(run.out.find(verdict), std::string::npos) << verdict << "\n" << run.out;
    }
    EXPECT_NE(run.out.find("host CPU per frame: median "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("(a frame is 16.67 ms)"), std::string::npos) << run.out;

    // Each console logged on with the name its pad typed, and the host saw
    // the three joiners come in through the session list.
    const std::string host = ReadText(out + "/player-0.log");
    EXPECT_NE(host.find("front end: hosting a game of up to 16 players as \"Ann_GAME\""), std::string::npos) << host;
    for (const char* name : {"Bob", "Cid", "Dee"})
        EXPECT_NE(host.find(std::string(", ") + name + "\n"), std::string::npos) << name << "\n" << host;
    for (int c = 0; c < 4; ++c) {
        const std::string log = ReadText(out + "/player-" + std::to_string(c) + ".log");
        SCOPED_TRACE("console " + std::to_string(c));
        if (c > 0) {
            EXPECT_NE(log.find("front end: the search listed 1 sessions"), std::string::npos) << log;
            EXPECT_NE(log.find("front end: joining \"Ann_GAME\""), std::string::npos) << log;
        }
        // Placed on a point of its own, he walks on the floor.
        EXPECT_NE(log.find("net: local avatar spawned"), std::string::npos) << log;
        EXPECT_NE(log.find("player 0: footstep 3 "), std::string::npos) << log;
        EXPECT_EQ(log.find("pad script: the run ended still waiting"), std::string::npos) << log;
        EXPECT_NE(ReadText(out + "/player-" + std::to_string(c) + ".out").find("exec: "), std::string::npos);
    }
    // No key of the run is left behind in the tree or beside the logs.
    EXPECT_EQ(RunCommand("grep -rl '^key ' '" + out + "' 2>/dev/null").out, "");
}

TEST(MatchScript, RefusesPlayersAndGameTypesItCannotPlay) {
    const struct {
        const char* args;
        const char* says;
    } kCases[] = {
        {"1", "PLAYERS is 2 to 16, not '1'"},
        {"17", "PLAYERS is 2 to 16, not '17'"},
        {"eight", "PLAYERS is 2 to 16, not 'eight'"},
        {"4 3", "GAMETYPE is 1, 2, 4 or 8, not '3'"},
        {"4 1 9", "usage: scripts/match"},
        {"--frames x 4", "usage: scripts/match"},
    };
    for (const auto& c : kCases) {
        const CommandResult run = RunCommand(Match("--bin '" + std::string(GameBinaryDir()) + "' " + c.args));
        EXPECT_EQ(run.status, 2) << c.args << "\n" << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << c.args << "\n" << run.out;
    }
}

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

// scripts/match on the test build, its logs in out.
CommandResult MatchIn(const std::string& out, const std::string& args) {
    return RunCommand(Match("--bin '" + std::string(GameBinaryDir()) + "' --out '" + out + "' " + args));
}

void ExpectVerdicts(const std::string& said, int consoles, const std::string& host, const std::string& joiner) {
    for (int c = 0; c < consoles; ++c) {
        const std::string verdict = "console " + std::to_string(c) + (c == 0 ? " (host): ok: " + host : " (joiner): ok: " + joiner);
        EXPECT_NE(said.find(verdict), std::string::npos) << verdict << "\n" << said;
    }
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
        {"--kill-joiner 2", "--kill-joiner needs 3 players or more"},
        {"--kill-host --kill-joiner 4", "usage: scripts/match"},
    };
    for (const auto& c : kCases) {
        const CommandResult run = RunCommand(Match("--bin '" + std::string(GameBinaryDir()) + "' " + c.args));
        EXPECT_EQ(run.status, 2) << c.args << "\n" << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << c.args << "\n" << run.out;
    }
}

// The last of three consoles is killed once all are in play: the host and
// the other joiner drop him after the session's silence time-out, and he,
// started again with his card, finds the match still going and plays in it
// to the host's end with the host's tables.
TEST(MatchScript, AJoinerKilledMidMatchIsSeenToGoByAllAndComesBackIntoTheMatch) {
    TempDisc folder;
    const std::string out = folder.HostPath("match");
    const CommandResult run = MatchIn(out, "--kill-joiner 3 1");
    EXPECT_EQ(run.status, 0) << run.out;
    ExpectVerdicts(run.out, 3, "", "");
    for (const char* said : {"match: console 2 (joiner, player ", ") killed with SIGKILL", "match: console 0 saw player ",
                             "match: console 1 saw player ", "match: console 2 came back as player "})
        EXPECT_NE(run.out.find(said), std::string::npos) << said << "\n" << run.out;
    const std::string first = ReadText(out + "/player-2.log");
    const std::string again = ReadText(out + "/player-2-again.log");
    EXPECT_EQ(first.find("pad script: the run ended"), std::string::npos) << "killed, not ended";
    EXPECT_NE(again.find("front end: joining \"Ann_GAME\""), std::string::npos) << again;
    EXPECT_NE(again.find("player 0: footstep 3 "), std::string::npos) << again;
    const std::string host = ReadText(out + "/player-0.log");
    const std::size_t gone = host.find("Player Removed: #");
    ASSERT_NE(gone, std::string::npos) << host;
    EXPECT_NE(host.find("Player Joined: #", gone), std::string::npos) << "he joins again after he went\n" << host;
}

// The host killed once all are in play: each joiner, hearing nothing more,
// ends the session with error 7 and its error page's continue hands over.
TEST(MatchScript, TheHostKilledEndsEveryJoinerWithErrorSevenAndAHandOver) {
    TempDisc folder;
    const std::string out = folder.HostPath("match");
    const CommandResult run = MatchIn(out, "--kill-host 3 1");
    EXPECT_EQ(run.status, 0) << run.out;
    ExpectVerdicts(run.out, 3, "killed with SIGKILL", "the host gone, error 7 and the hand-over");
    for (int c = 1; c < 3; ++c) {
        const std::string log = ReadText(out + "/player-" + std::to_string(c) + ".log");
        SCOPED_TRACE("console " + std::to_string(c));
        const std::size_t ended = log.find("net: error 7: Session over or network disconnected");
        ASSERT_NE(ended, std::string::npos) << log;
        EXPECT_NE(log.find("menus: overlay 8 opens", ended), std::string::npos) << log;
        EXPECT_NE(ReadText(out + "/player-" + std::to_string(c) + ".out").find("exec: "), std::string::npos);
    }
}

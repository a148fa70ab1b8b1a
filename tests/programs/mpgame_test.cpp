// Runs the built multiplayer program on a fixture disc.

#include "disctool/demo_level.h"
#include "disctool/startup_files.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

struct RunResult {
    int status;
    std::string out;
};

RunResult RunMpGame(const std::string& args) {
    std::string cmd = std::string(GAME_BINARY_DIR) + "/bin/mpgame " + args + " 2>/dev/null";
    RunResult r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 256> buf;
    while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace

TEST(MpGame, PlaysOneGameAndHandsOverToTheBootProgram) {
    TempDisc disc;
    std::string error;
    ASSERT_TRUE(WriteStartupFiles(disc.Root(), error)) << error;
    ASSERT_TRUE(WriteDemoLevel(disc.Root(), error)) << error;
    RunResult r = RunMpGame("--disc " + disc.Root() + " --frames 30 '!!!! ! !Tom'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "exec: cdrom0:\\SLUS_999.01;1 rg\n");
}

TEST(MpGame, MissingModuleStillStarts) {
    TempDisc disc;
    std::string error;
    ASSERT_TRUE(WriteStartupFiles(disc.Root(), error)) << error;
    ASSERT_TRUE(WriteDemoLevel(disc.Root(), error)) << error;
    std::filesystem::remove(disc.HostPath("RWA.IRX"));
    RunResult r = RunMpGame("--disc " + disc.Root() + " --frames 3");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "exec: cdrom0:\\SLUS_999.01;1 re\n");
}

TEST(MpGame, ALevelThatCannotStartStillEndsInTheHandOver) {
    struct Case {
        const char* what;
        bool writeLevel;
        const char* damaged;  // a level file cut short
    } cases[] = {
        {"no level files: the level waits for its records", false, nullptr},
        {"a truncated LEVEL.RWS: the level does not load", true, "LEVELS/MP_1/LEVEL.RWS"},
    };
    for (const Case& c : cases) {
        TempDisc disc;
        std::string error;
        ASSERT_TRUE(WriteStartupFiles(disc.Root(), error)) << error;
        if (c.writeLevel) {
            ASSERT_TRUE(WriteDemoLevel(disc.Root(), error)) << error;
        }
        if (c.damaged) std::filesystem::resize_file(disc.HostPath(c.damaged), 20);
        RunResult r = RunMpGame("--disc " + disc.Root() + " --frames 20");
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, "exec: cdrom0:\\SLUS_999.01;1 re\n") << c.what;
    }
}

TEST(MpGame, BadHostOptionsAreRefused) {
    EXPECT_EQ(RunMpGame("--frames x").status, 2);
    EXPECT_EQ(RunMpGame("--clock fast").status, 2);
    EXPECT_EQ(RunMpGame("--disc /nonexistent-disc-folder").status, 2);
    EXPECT_EQ(RunMpGame("--bogus").status, 2);
    RunResult help = RunMpGame("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--frames N"), std::string::npos);
}

// Runs the built single-player program with the boot stand-in's host record.

#include "disctool/startup_files.h"
#include "hostrecord/host_record_file.h"
#include "support/run_command.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Gives a test a temporary disc of its own with the startup files on it, a host record path on
// that disc, and helpers to write the record and run the program. gtest builds a new fixture
// object for each test, so no record is left over from another one.
class SpGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(WriteStartupFiles(disc.Root(), error)) << error;
        // Just the path: the file does not exist until Host or the test itself writes it, so that
        // must come before a run with --host-record.
        record = disc.HostPath("record");
    }
    // The record is built for level 0 and levelIndex is overwritten afterwards, so a test can
    // store a number such as 45 without passing it through NewHostRecord.
    void Host(int level, int difficulty = 1) {
        HostRecordChoice c;
        c.level = 0;
        c.difficulty = difficulty;
        SettingsRecord r = NewHostRecord(c);
        r.levelIndex = level;
        ASSERT_TRUE(WriteHostRecord(record, r, nullptr));
    }
    // The disc's root serves as the card folder too, and the test's own arguments come last.
    CommandResult Run(const std::string& args) {
        return RunBuiltProgram("spgame", "--disc " + disc.Root() + " --card " + disc.Root() + " " + args);
    }
    TempDisc disc;
    std::string record;
};

TEST_F(SpGameTest, WithoutAHostItPlaysLevelOneAndReturns) {
    const CommandResult r = Run("--frames 10");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("L_1_1"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("handback:"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Cheatflags Address"), std::string::npos) << r.out;
}

TEST_F(SpGameTest, WithAHostItPlaysTheRecordsLevelAndHandsBack) {
    Host(37);
    const CommandResult r = Run("--host-record " + record + " --frames 10");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Cheatflags Address 100034"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("L_3_5_B"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("handback: " + record), std::string::npos) << r.out;
    SettingsRecord back;
    ASSERT_TRUE(ReadHostRecord(record, &back, nullptr));
    EXPECT_GT(back.hostWord0, 0);  // the boot program's thread
}

// A frame limit quits as the menu does: byte 8 cleared, nothing else.
TEST_F(SpGameTest, AFrameLimitQuitsAsTheMenuDoes) {
    Host(37);
    // The record is read before the run as well, so reserved56 is compared with what the file held
    // and not with a number copied into the test.
    SettingsRecord before;
    ASSERT_TRUE(ReadHostRecord(record, &before, nullptr));
    const CommandResult r = Run("--host-record " + record + " --frames 5");
    ASSERT_EQ(r.status, 0) << r.out;
    SettingsRecord back;
    ASSERT_TRUE(ReadHostRecord(record, &back, nullptr));
    EXPECT_EQ(back.levelIndex, 37);
    EXPECT_EQ(back.reserved56, before.reserved56);
}

TEST_F(SpGameTest, AHostRecordOfAnotherSizeIsRefused) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // 100-byte file before the program opens it.
    std::ofstream(record, std::ios::binary) << std::string(100, 'x');
    const CommandResult r = Run("--host-record " + record);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("452"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("handback:"), std::string::npos);
}

TEST_F(SpGameTest, ALevelOutsideTheCampaignIsHandedBackUnchanged) {
    // 45 lies above the upper bound of 38. The status is still 0 and the record keeps 45, unlike
    // the record of the wrong size, which ends with status 2.
    Host(45);
    const CommandResult r = Run("--host-record " + record + " --frames 5");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("outside -1..38"), std::string::npos) << r.out;
    SettingsRecord back;
    ASSERT_TRUE(ReadHostRecord(record, &back, nullptr));
    EXPECT_EQ(back.levelIndex, 45);
}

}  // namespace

namespace {

// Nothing of the network starts: no matchmaking, session or network-module
// lines, and no network module loads.
TEST_F(SpGameTest, ItStartsAndPlaysWithoutTheNetwork) {
    const CommandResult r = Run("--frames 10");
    EXPECT_EQ(r.status, 0) << r.out;
    for (const char* line : {"net:", "TNET:", "Loading USB module", "Loading mdev9 module", "DEV9"})
        EXPECT_EQ(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

// The network's and the headset's options are the multiplayer program's:
// refused, with the option named, before anything starts.
TEST_F(SpGameTest, TheNetworkAndHeadsetOptionsAreRefused) {
    for (const char* option : {"--net-port 2001", "--net-address 127.0.0.2", "--host", "--join 127.0.0.1:2000",
                               "--lan", "--session-size 2", "--net-loss 5", "--net-delay 100", "--net-jitter 20", "--net-hostile 5",
                               "--headset-out out.wav"}) {
        const CommandResult r = Run(std::string(option) + " --frames 1");
        EXPECT_EQ(r.status, 2) << option << "\n" << r.out;
        // The message names the option without its value, so the text is cut at the first space:
        // "--net-port 2001" gives "--net-port", and "--lan", which has no space, is kept whole.
        const std::string name(option, std::string(option).find(' ') == std::string::npos
                                           ? std::string(option).size()
                                           : std::string(option).find(' '));
        EXPECT_NE(r.out.find("spgame: " + name + " is the multiplayer program's"), std::string::npos)
            << option << "\n" << r.out;
    }
}

}  // namespace

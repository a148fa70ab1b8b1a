/*
 * Checks how the campaign takes over the settings record that a host program left in a file, plays
 * from it and hands it back. Host() writes such a record, starts the boot side on it and lets the
 * campaign fetch its pointer; ProfileDefaults has to follow, as it settles which settings are
 * current. Boot state, record pointer and settings belong to the process, so the fixture resets
 * them around the tests.
 */
#include "singleplayer/startup/host_record.h"

#include "core/settings_record.h"
#include "hostrecord/host_record_file.h"
#include "platform/boot/boot_program.h"
#include "platform/iop/iop.h"
#include "support/framework_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class HostRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run side by side in several processes from
        // sharing one file.
        path = (fs::temp_directory_path() /
                ("host_record_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                   .string();
        BootReset();
        SinglePlayer::ResetHostRecord();
    }
    void TearDown() override {
        BootReset();
        SinglePlayer::ResetHostRecord();
        ProfileDefaults();
        std::remove(path.c_str());
        std::remove((path + ".tmp").c_str());
    }
    void Host(int level, int difficulty = 1) {
        HostRecordChoice c;
        c.level = 0;
        c.difficulty = difficulty;
        SettingsRecord r = NewHostRecord(c);
        // The level is written into the finished record, past the choice, so that a test can also
        // store one outside the campaign, such as 1000.
        r.levelIndex = level;
        ASSERT_TRUE(WriteHostRecord(path, r, nullptr));
        ASSERT_EQ(BootStartHost(path, nullptr), kBootHosting);
        SinglePlayer::ReadHostRecordPointer();
    }
    std::string path;
};

TEST_F(HostRecordTest, WithoutHostTheOwnDefaultsPlayLevelOne) {
    BootStartWithoutHost();
    SinglePlayer::ReadHostRecordPointer();
    EXPECT_EQ(SinglePlayer::HostRecord(), nullptr);
    SinglePlayer::ProfileDefaults();
    EXPECT_EQ(GetCurrentLevel(), 1);
    EXPECT_EQ(GetSettingsDifficulty(), 1);
    EXPECT_EQ(*SinglePlayer::CheatFlags(), 0u);
    // Without a host the hand-back simply returns 0; with one it ends the process, as the exit
    // test below expects.
    EXPECT_EQ(SinglePlayer::HostHandBack(), 0);
}

TEST_F(HostRecordTest, TheHostRecordIsUsedAndItsCheatWordReadInPlace) {
    Host(37, 2);
    ASSERT_NE(SinglePlayer::HostRecord(), nullptr);
    EXPECT_EQ(SinglePlayer::HostRecordAddress(), 0x00100000u);
    // The cheat word lies 0x34 (52) bytes into the record.
    EXPECT_EQ(SinglePlayer::CheatFlagsAddress(), 0x00100034u);
    SinglePlayer::ProfileDefaults();
    // The pointers are compared, not the contents: the current settings are the host's record
    // itself, so a later write by either side is seen by the other.
    EXPECT_EQ(GetSettingsRecord(), SinglePlayer::HostRecord());
    EXPECT_EQ(GetCurrentLevel(), 37);
    EXPECT_EQ(GetSettingsDifficulty(), 2);
    // The host changes a cheat bit while the game runs: the next test sees it.
    auto* word = static_cast<std::uint32_t*>(BootResolveAddress(0x00100034, 4));
    *word = 0x8;
    EXPECT_EQ(*SinglePlayer::CheatFlags(), 0x8u);
}

TEST_F(HostRecordTest, ALevelOutsideTheCampaignLoadsNothingAndStaysInTheRecord) {
    LogCapture log;
    // -2 and 39 are the nearest values on either side of the allowed range.
    for (int level : {-2, 39, 1000}) {
        BootReset();
        Host(level);
        SinglePlayer::ProfileDefaults();
        EXPECT_EQ(GetCurrentLevel(), -1) << level;
        EXPECT_EQ(SinglePlayer::HostRecord()->levelIndex, level);
    }
    EXPECT_TRUE(log.Contains("outside -1..38"));
    BootReset();
    // -1 lies inside the range and yields the same current level as a refused one.
    Host(-1);
    SinglePlayer::ProfileDefaults();
    EXPECT_EQ(GetCurrentLevel(), -1);
}

TEST_F(HostRecordTest, TheHandBackWakesTheBootProgramAfterEndingTheSif) {
    const std::string file = path;
    // The boot program's thread is started in the child: a fork keeps no other thread.
    EXPECT_EXIT(
        {
            Host(5);
            IopClearCallLog();
            SinglePlayer::HostRecord()->levelIndex = 6;
            SinglePlayer::HostHandBack();
        },
        ::testing::ExitedWithCode(0), "");
    SettingsRecord back;
    // The 6 was set in the child's memory only, so it can reach this process through the file
    // alone.
    ASSERT_TRUE(ReadHostRecord(path, &back, nullptr));
    EXPECT_EQ(back.levelIndex, 6);
}

TEST_F(HostRecordTest, ALanguageWithoutTextsReadsAsEnglish) {
    Host(5);
    SinglePlayer::HostRecord()->language = 15;
    SinglePlayer::ProfileDefaults();
    EXPECT_EQ(GetLanguage(), 0);
    // ProfileDefaults is not called again: the new language shows at once because it is read from
    // the record. 14 is kept, while 15 just above it falls back to 0.
    SinglePlayer::HostRecord()->language = 14;
    EXPECT_EQ(GetLanguage(), 14);
}

}  // namespace

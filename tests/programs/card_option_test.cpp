// --card names the folder of the memory cards that the game's card library
// uses: the start list's card start clears what a killed writer left there.

#include "disctool/demo_level.h"
#include "disctool/startup_files.h"
#include "platform/memcard/libmc.h"
#include "programs/common/host_options.h"
#include "programs/common/host_setup.h"
#include "support/run_command.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

TEST(CardOption, TheRunningGameUsesTheCardsOfTheFolderGiven) {
    TempDisc disc;
    std::string error;
    ASSERT_TRUE(WriteStartupFiles(disc.Root(), error)) << error;
    ASSERT_TRUE(WriteDemoLevel(disc.Root(), error)) << error;
    const std::string cards = disc.HostPath("cards");
    // Both files lie in the same save folder. The one with the .~mc. prefix stands for a write cut
    // off halfway, the other for a finished one, and only the first may go.
    std::filesystem::create_directories(cards + "/port0-slot0/BASLUS-99901");
    std::ofstream(cards + "/port0-slot0/BASLUS-99901/.~mc.BASLUS-99901_0.chk") << "half a block";
    std::ofstream(cards + "/port0-slot0/BASLUS-99901/BASLUS-99901_0.chk") << "kept";

    // The game runs as a program of its own, so this process's card folder is still the earlier
    // one when it is saved below.
    const CommandResult r =
        RunBuiltProgram("mpgame", "--net-port 0 --disc " + disc.Root() + " --card " + cards + " --frames 5");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(std::filesystem::exists(cards + "/port0-slot0/BASLUS-99901/.~mc.BASLUS-99901_0.chk"));
    EXPECT_TRUE(std::filesystem::exists(cards + "/port0-slot0/BASLUS-99901/BASLUS-99901_0.chk"));

    // The option itself.
    const std::string saved = McStandInFolder();
    // Laid out like main's arguments, program name first, hence the count of 3.
    const char* args[] = {"mpgame", "--card", cards.c_str()};
    HostOptions o;
    ASSERT_TRUE(ParseHostOptions(3, args, o, error)) << error;
    ASSERT_TRUE(ApplyHostOptions(o, error)) << error;
    EXPECT_EQ(std::string(McStandInFolder()), cards);
    // Applying the options changed the folder for this whole process, so the saved one is put back
    // for the tests that follow.
    McStandInSetFolder(saved.c_str());
    McStandInSetLogSink(nullptr);
}

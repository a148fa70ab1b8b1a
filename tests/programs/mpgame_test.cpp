// Runs the built multiplayer program on a fixture disc.

#include "cardtool/card_folder_tool.h"
#include "disctool/demo_level.h"
#include "disctool/demo_save_answers.h"
#include "disctool/startup_files.h"
#include "support/temp_disc.h"
#include "support/test_folders.h"

#include "loopback_pair.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

// status is the exit code, or -1 when the pipe could not be opened or the command did not exit
// normally. out holds standard output alone, because the command line throws standard error away.
struct RunResult {
    int status;
    std::string out;
};

// Runs the program through the shell and waits for it to end. args is pasted into the command line
// unquoted, so a caller must quote any argument that holds spaces or characters special to the
// shell.
RunResult RunMpGame(const std::string& args) {
    // A hosted game binds any free port: the tests run beside each other.
    std::string cmd = std::string(GameBinaryDir()) + "/bin/mpgame --net-port 0 " + args + " 2>/dev/null";
    RunResult r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    // Reading goes on to the end of the output before pclose, so a program that prints more than
    // the pipe holds cannot block for want of a reader.
    std::array<char, 256> buf;
    while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    // pclose gives a wait status, not the exit code itself, so the code has to be unpacked and an
    // abnormal end told apart from it.
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// A disc with the start-up files and, unless asked not to, the demo level.
void WriteDisc(const TempDisc& disc, bool level = true) {
    std::string error;
    // A failed ASSERT leaves only this helper: the calling test is marked failed but still runs on
    // with whatever was written.
    ASSERT_TRUE(WriteStartupFiles(disc.Root(), error)) << error;
    if (level) {
        ASSERT_TRUE(WriteDemoLevel(disc.Root(), error)) << error;
    }
}

}  // namespace

TEST(MpGame, PlaysOneGameAndHandsOverToTheBootProgram) {
    TempDisc disc;
    WriteDisc(disc);
    // The single quotes keep the text with its spaces as one argument. With it the line handed
    // over ends in "rg"; the runs below that give no such argument end in "re".
    RunResult r = RunMpGame("--disc " + disc.Root() + " --frames 30 '!!!! ! !Tom'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "exec: cdrom0:\\SLUS_999.01;1 rg\n");
}

TEST(MpGame, MissingModuleStillStarts) {
    TempDisc disc;
    WriteDisc(disc);
    std::filesystem::remove(disc.HostPath("RWA.IRX"));
    const std::string log = disc.HostPath("run.log");
    // Standard error is dropped, so a log file is how the tests see what the program said.
    RunResult r = RunMpGame("--disc " + disc.Root() + " --log " + log + " --frames 3");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "exec: cdrom0:\\SLUS_999.01;1 re\n");
    EXPECT_NE(ReadFile(log).find("module cdrom0:\\RWA.IRX;1 is missing"), std::string::npos) << ReadFile(log);
}

TEST(MpGame, AStartUpThatFailsSaysWhichFileIsMissingAndEndsWithoutHandOver) {
    TempDisc disc;
    const std::string log = disc.HostPath("run.log");
    // The disc folder is left empty on purpose, with no WriteDisc, so start-up stops at a file it
    // needs. That failure exits with 1, while a refused command line exits with 2.
    RunResult r = RunMpGame("--disc " + disc.Root() + " --log " + log);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "") << "nothing was handed over";
    const std::string text = ReadFile(log);
    EXPECT_NE(text.find("the replacement image cdrom0:\\TNETMODS\\IOPRP.IMG;1 is missing"), std::string::npos)
        << text;
    EXPECT_NE(text.find("start-up failed"), std::string::npos) << text;
}

TEST(MpGame, ALevelThatCannotStartGoesBackToTheFrontEndAndEndsInTheHandOver) {
    struct Case {
        const char* what;
        bool writeLevel;
        // Null leaves the level's files as written. A path needs writeLevel as well, since cutting
        // a file short requires that it exists.
        const char* damaged;  // a level file cut short
        // Null and "" differ: null leaves the pack alone, while "" replaces it with a file of no
        // bytes.
        const char* pack;     // what ZEB.PAK holds instead of the written pack
        const char* logged;   // what the game said before the front end ran again
        // Added straight after the frame count, so a value must begin with a space. Rows that
        // leave it out get the empty default.
        const char* options = "";
    } cases[] = {
        {"no level files", false, nullptr, nullptr, "LEVELS\\MP_1\\GLOBAL.DFF is missing"},
        {"an empty pack", false, nullptr, "", "of the level's files are missing; the level cannot start"},
        {"a pack of garbage", false, nullptr, "garbage garbage garbage garbage garbage garbage garbage garbage",
         "of the level's files are missing; the level cannot start"},
        {"a truncated LEVEL.RWS", true, "LEVELS/MP_1/LEVEL.RWS", nullptr,
         "LEVEL.RWS is malformed; the level is not loaded"},
        {"a heap too small for the level", true, nullptr, nullptr,
         "the heap cannot hold the level's memory block of", " --heap-mb 16"},
    };
    for (const Case& c : cases) {
        TempDisc disc;
        WriteDisc(disc, c.writeLevel);
        if (c.damaged) std::filesystem::resize_file(disc.HostPath(c.damaged), 20);
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the program starts. Opening it also creates the pack in the rows where no
        // level was written.
        if (c.pack) std::ofstream(disc.HostPath("ZEB.PAK"), std::ios::binary | std::ios::trunc) << c.pack;
        const std::string log = disc.HostPath("run.log");
        RunResult r = RunMpGame("--disc " + disc.Root() + " --log " + log + " --frames 20" + c.options);
        // A level that cannot start is not a failed run: the program still exits with 0 and hands
        // over.
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, "exec: cdrom0:\\SLUS_999.01;1 re\n") << c.what;
        const std::string text = ReadFile(log);
        const std::size_t said = text.find(c.logged);
        const std::size_t back = text.find("game: the level did not load; back to the front end");
        const std::size_t again = text.find("front end: leaving for the boot program");
        // The three positions are asserted before they are compared, because npos is the largest
        // size_t: with the second line absent, "said < back" would pass wrongly.
        ASSERT_NE(said, std::string::npos) << c.what << "\n" << text;
        ASSERT_NE(back, std::string::npos) << c.what << ": the level did not wait for ever\n" << text;
        ASSERT_NE(again, std::string::npos) << c.what << "\n" << text;
        EXPECT_LT(said, back) << c.what;
        EXPECT_LT(back, again) << c.what << ": the front end ran again after the game";
        EXPECT_EQ(text.find("frames played"), std::string::npos) << c.what << ": no frames of a level that did not start";
    }
}

// The test makes none of the folders out, shots and run1 itself; if the program did not either,
// the directory iterator below would throw and fail the test.
TEST(MpGame, FrameShotsCoverEveryFrameOfTheGameInAFolderMadeWithItsParents) {
    TempDisc disc;
    WriteDisc(disc);
    const std::string shots = disc.HostPath("out/shots/run1");
    RunResult r = RunMpGame("--disc " + disc.Root() + " --shots " + shots + " --frames 20");
    EXPECT_EQ(r.status, 0);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(shots)) files += e.path().extension() == ".png";
    // The staged start takes as many frames as the sections take to load.
    EXPECT_GE(files, 22) << "one image for each frame of the game, the staged start's included, and the two "
                            "flips of the renderer's blank screen";
    // The count comes from the folder, and each number from 1 up to it must exist, so a gap or a
    // stray .png name leaves one of these names missing.
    for (int n = 1; n <= files; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%05d.png", n);
        EXPECT_TRUE(std::filesystem::exists(shots + name)) << "numbered without a gap: " << name;
        // The IHDR's colour type: 2 is RGB, a picture without alpha.
        const std::string png = ReadFile(shots + name);
        // Byte 25 follows the 8-byte signature, 4 of chunk length, 4 of chunk type, 4 of width, 4
        // of height and 1 of bit depth: 8+4+4+4+4+1 = 25. The size must be above 25 for that index
        // to exist.
        ASSERT_GT(png.size(), 25u) << name;
        EXPECT_EQ(png[25], 2) << name << " is written opaque";
    }
}

// Each refused command line exits with 2, whether the value is malformed, the option unknown or
// the path unusable. Help is a success, and its text must go to standard output to be seen here.
TEST(MpGame, BadHostOptionsAreRefused) {
    EXPECT_EQ(RunMpGame("--frames x").status, 2);
    EXPECT_EQ(RunMpGame("--clock fast").status, 2);
    EXPECT_EQ(RunMpGame("--disc /nonexistent-disc-folder").status, 2);
    EXPECT_EQ(RunMpGame("--bogus").status, 2);
    EXPECT_EQ(RunMpGame("--log /nonexistent-folder/run.log").status, 2) << "a log that cannot be written";
    RunResult help = RunMpGame("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--frames N"), std::string::npos);
}

// scripts/play --save: the level quits itself through the quit path, and
// the answers wait for each memory-card page to open, however long the
// level's end and the card's check take.
TEST(MpGame, TheSavesAnswersWaitForTheirPagesAndTheSaveLandsOnTheCard) {
    TempDisc disc;
    std::string error;
    // WriteDisc takes no level options, so the two writing steps are done here by hand.
    ASSERT_TRUE(WriteStartupFiles(disc.Root(), error)) << error;
    DemoLevelOptions options;
    // The level's own quit is set at 300 and the run at 900 frames, which leaves room for the
    // level's end and the card pages.
    options.quitLevelFrames = 300;
    ASSERT_TRUE(WriteDemoLevel(disc.Root(), error, options)) << error;
    disc.Write("answers.pad", DemoMatchSaveAnswersScript());
    const std::string cards = disc.HostPath("cards");
    std::filesystem::create_directories(cards);
    // The card has to exist before the run. The same folder and the same pair of zeros go to
    // CardToolList below, so the listing is of this card.
    ASSERT_TRUE(CardToolNew(cards, 0, 0, 8000, error)) << error;
    const std::string log = disc.HostPath("run.log");
    RunResult r = RunMpGame("--disc " + disc.Root() + " --card " + cards + " --pad " + disc.HostPath("answers.pad") +
                            " --log " + log + " --frames 900");
    EXPECT_EQ(r.status, 0);
    const std::string text = ReadFile(log);
    for (const char* line : {"memory card: page 11 $MCConfirmSave", "memory card: page 12 $MCSelectSaveSlot",
                             "memory card: page 15 $MCSaveOK", "memory card: the progress was saved"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // This line would mean that some answer's page never came up before the frames ran out.
    EXPECT_EQ(text.find("pad script: the run ended still waiting"), std::string::npos) << text;
    std::string listing;
    // The card is read back with the card tool after the program has ended, so the save is proved
    // by its contents and not just by the log. Slot 1 still being blank shows that the save went
    // to slot 0 alone.
    ASSERT_TRUE(CardToolList(cards, 0, 0, listing, error)) << error;
    EXPECT_NE(listing.find("slot 0: valid tag"), std::string::npos) << listing;
    EXPECT_NE(listing.find("slot 1: blank"), std::string::npos) << listing;
}

// A page that never opens holds back the answers tied to it, and the run
// says what it was still waiting for.
TEST(MpGame, ARunThatEndsBeforeItsPadScriptsCueSaysWhatItWaitedFor) {
    TempDisc disc;
    WriteDisc(disc);
    disc.Write("answers.pad", DemoMatchSaveAnswersScript());
    const std::string log = disc.HostPath("run.log");
    // The script is the one the save test uses, but this level has the default options and the run
    // is only 30 frames long, so the first card page is not reached.
    RunResult r = RunMpGame("--disc " + disc.Root() + " --pad " + disc.HostPath("answers.pad") + " --log " + log +
                            " --frames 30");
    // A script left waiting is reported in the log but does not change the exit code.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(ReadFile(log).find("pad script: the run ended still waiting for \"memory card: page 11 $MCConfirmSave\""),
              std::string::npos)
        << ReadFile(log);
}

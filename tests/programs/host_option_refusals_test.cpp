// Host options that would be misread or dropped are refused before the
// console program starts, with a message and status 2.

#include "support/run_command.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Standard error joins the output.
CommandResult MpGame(const std::string& args) { return RunBuiltProgram("mpgame", args); }

// Each row runs the real program and checks its exit status and a piece of its output. Status 2
// means the options themselves were refused; status 1 means they passed and the empty disc then
// stopped the start-up.
TEST(HostOptionRefusals, MisplacedOrUnknownArgumentsAndBadFoldersAreRefused) {
    // An empty disc: options that pass lead to a start-up that fails (1).
    TempDisc disc;
    const std::string d = "--disc " + disc.Root();
    // A plain file stands where a folder is wanted, and as the parent in "afile/x", where no
    // folder can be made.
    disc.Write("afile", std::string("x"));
    std::filesystem::create_directories(disc.HostPath("cards"));
    std::filesystem::create_directories(disc.HostPath("shots"));
    // After "--" a leading dash no longer marks an option: "-- -h" passes "-h" on as the settings
    // string and reaches start-up (1), while "-- abc --frames" gives two strings and is refused
    // (2).
    const struct {
        std::string args;
        int status;
        std::string said;
    } cases[] = {
        {d + " abc --frames 30", 2, "the option --frames comes after the console's argument 'abc'"},
        {d + " abc -x", 2, "the option -x comes after"},
        {"-h", 2, "unknown option -h"},
        {d + " -h", 2, "unknown option -h"},
        {d + " abc def", 2, "one settings string is taken, not also 'def'"},
        {d + " -- -h", 1, "start-up failed"},
        {d + " -- --frames", 1, "start-up failed"},
        {d + " -- abc --frames", 2, "one settings string is taken, not also '--frames'"},
        {"--disc " + disc.HostPath("afile"), 2, "the disc folder " + disc.HostPath("afile") + " is not a folder"},
        {"--disc " + disc.HostPath("none"), 2, "does not exist"},
        {d + " --card " + disc.HostPath("none"), 2, "the card folder " + disc.HostPath("none") + " does not exist"},
        {d + " --card " + disc.HostPath("afile"), 2, "is not a folder"},
        {d + " --card " + disc.HostPath("cards"), 1, ""},
        {d + " --shots /proc", 2, "cannot write into the shots folder /proc"},
        {d + " --shots " + disc.HostPath("afile/x"), 2, "cannot make the shots folder"},
        {d + " --shots " + disc.HostPath("shots"), 1, ""},
        {d + " --heap-mb 15", 2, "--heap-mb takes a size from 16 to 8192 megabytes"},
        {d + " --quit-after-pad", 2, "--quit-after-pad needs a --pad script"},
    };
    for (const auto& c : cases) {
        const CommandResult r = MpGame(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_EQ(r.out.find("exec:"), std::string::npos) << c.args;
    }
    // The accepted --shots row ended at start-up, so a file found here would be left from the
    // check that the folder can be written.
    EXPECT_TRUE(std::filesystem::is_empty(disc.HostPath("shots"))) << "the probe of the folder leaves nothing";
    // The range in the help must agree with the refusal of 15 above.
    EXPECT_NE(MpGame("--help").out.find("--heap-mb N        size of the general heap in megabytes, 16 to 8192"),
              std::string::npos);
}

TEST(HostOptionRefusals, AShotsFolderThatCannotBeWrittenIsRefused) {
    if (geteuid() == 0) GTEST_SKIP() << "a folder's mode does not stop root; /proc stands for it above";
    TempDisc disc;
    const std::string shots = disc.HostPath("locked");
    std::filesystem::create_directories(shots);
    // Mode 0555 lets the folder be listed and entered but not written, so it passes as an existing
    // folder and just the write check can refuse it.
    ASSERT_EQ(chmod(shots.c_str(), 0555), 0);
    const CommandResult r = MpGame("--disc " + disc.Root() + " --shots " + shots);
    // Write permission is given back before the checks, so the folder is left writable whatever
    // they find.
    chmod(shots.c_str(), 0755);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("cannot write into the shots folder " + shots), std::string::npos) << r.out;
}

}  // namespace

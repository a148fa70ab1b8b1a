// The single-player program's data tools as a user runs them: hostrecord,
// movietool and disctool sp.

#include "support/run_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test a folder named after the process and the test, so that tests run side by side do
// not touch each other's files. Tools run inside it, which makes plain file names in the arguments
// land there.
class SpTools : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("sp_tools_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process number can come round again, so anything left under the same name is cleared
        // first.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    CommandResult Run(const std::string& tool, const std::string& args) const {
        return RunBuiltProgram(tool, args, m_dir.string());
    }
    fs::path m_dir;
};

TEST_F(SpTools, HostRecordNewShowAndNext) {
    ASSERT_EQ(Run("hostrecord", "new rec --level 37 --difficulty 2 --language 3").status, 0);
    EXPECT_EQ(fs::file_size(m_dir / "rec"), 452u);
    const CommandResult show = Run("hostrecord", "show rec");
    EXPECT_EQ(show.status, 0);
    EXPECT_NE(show.out.find("level 37"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("difficulty 2"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("language 3"), std::string::npos) << show.out;
    const CommandResult next = Run("hostrecord", "next rec");
    EXPECT_EQ(next.status, 0);
    // The whole output is compared, since next prints the bare level and a newline with no label.
    EXPECT_EQ(next.out, "37\n");
    // Writing over an existing record is allowed, and without options the level goes back to 1.
    // The newline in the search keeps levels 10 to 19 from matching.
    ASSERT_EQ(Run("hostrecord", "new rec").status, 0);
    EXPECT_NE(Run("hostrecord", "show rec").out.find("level 1\n"), std::string::npos);
}

TEST_F(SpTools, HostRecordRefusesWhatItCannotWrite) {
    // These values lie just beyond or well above ones accepted in the test before: level 37,
    // difficulty 2 and language 3 pass there.
    EXPECT_NE(Run("hostrecord", "new rec --level 39").status, 0);
    EXPECT_NE(Run("hostrecord", "new rec --difficulty 3").status, 0);
    EXPECT_NE(Run("hostrecord", "new rec --language 15").status, 0);
    EXPECT_NE(Run("hostrecord", "new rec --bogus 1").status, 0);
    // No refused command may leave a record behind, not even a partial one.
    EXPECT_FALSE(fs::exists(m_dir / "rec"));
    EXPECT_EQ(Run("hostrecord", "next missing").status, 3);
}

TEST_F(SpTools, MovieToolMakesAndDescribes) {
    ASSERT_EQ(Run("movietool", "make m.bik --size 64x32 --frames 12 --tone 440 --repeat 3").status, 0);
    const CommandResult info = Run("movietool", "info m.bik");
    EXPECT_EQ(info.status, 0) << info.out;
    EXPECT_NE(info.out.find("64x32, 12 frames (3 repeats), sound 1 channel(s) at 48000 Hz"), std::string::npos)
        << info.out;
    // Bad or missing arguments give status 2, while a file that cannot be read gives 1. A width of
    // 0 and a missing frame count both belong to the first kind.
    EXPECT_EQ(Run("movietool", "make m.bik --size 0x32 --frames 1").status, 2);
    EXPECT_EQ(Run("movietool", "make m.bik --size 64x32").status, 2);
    EXPECT_EQ(Run("movietool", "info missing.bik").status, 1);
}

TEST_F(SpTools, DiscToolWritesTheSinglePlayerLevelsAndMovies) {
    const CommandResult r = Run("disctool", "sp disc");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* level : {"L_3_5_B", "L_3_5_C"})
        EXPECT_TRUE(fs::exists(m_dir / "disc" / "LEVELS" / level / "LEVEL.RWS")) << level;
    // The movies are opened by movietool, which proves more than that the files exist.
    EXPECT_EQ(Run("movietool", "info disc/SHELL/MOVIES/ENGLISH/OUTRO.BIK").status, 0);
    EXPECT_EQ(Run("movietool", "info disc/SHELL/MOVIES/CREDITS.BIK").status, 0);
    // One section each, and levels of their own.
    for (const char* level : {"L_3_5_B", "L_3_5_C"}) {
        EXPECT_TRUE(fs::exists(m_dir / "disc" / "LEVELS" / level / "SECTIONS" / "S_1.RWS")) << level;
        EXPECT_FALSE(fs::exists(m_dir / "disc" / "LEVELS" / level / "SECTIONS" / "S_2.RWS")) << level;
    }
    const auto size = [&](const char* level) { return fs::file_size(m_dir / "disc" / "LEVELS" / level / "LEVEL.DFF"); };
    // A missing file would read as an empty string here, so size is checked as well before the two
    // levels are compared.
    const auto bytes = [&](const char* level) {
        std::ifstream in(m_dir / "disc" / "LEVELS" / level / "LEVEL.DFF", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_GT(size("L_3_5_B"), 0u);
    EXPECT_NE(bytes("L_3_5_B"), bytes("L_3_5_C"));
}

// Each level's pad script: 37 uses the trigger once it is on; 38 pauses,
// pulls the pad, uses the trigger and answers the save pages.
TEST_F(SpTools, DiscToolWritesEachLevelsPadScript) {
    const auto text = [&](const char* file) {
        std::ifstream in(m_dir / file);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    ASSERT_EQ(Run("disctool", "sp-pad 37 pad37.txt").status, 0);
    ASSERT_EQ(Run("disctool", "sp-pad 38 pad38.txt").status, 0);
    const std::string first = text("pad37.txt"), second = text("pad38.txt");
    EXPECT_NE(first.find("after end-of-level trigger: \""), std::string::npos) << first;
    EXPECT_NE(first.find(" 0 cross"), std::string::npos) << first;
    // These lines may stand in any order; only their presence is checked.
    for (const char* line : {"after end-of-level trigger: \"", " 0 start", " 0 unplugged", " 0 cross",
                             "after $MCConfirmSave", "after $MCSaveOK"})
        EXPECT_NE(second.find(line), std::string::npos) << line << "\n" << second;
    // Level 12 has no pad script, and the refusal must come before the output file is created.
    const CommandResult other = Run("disctool", "sp-pad 12 pad12.txt");
    EXPECT_NE(other.status, 0);
    EXPECT_FALSE(fs::exists(m_dir / "pad12.txt"));
}

// Level 37's lean: the grenade out, aim held, left then right with it,
// and every button let go at the end.
TEST_F(SpTools, DiscToolWritesLevel37sLeanPadScript) {
    const CommandResult r = Run("disctool", "sp-pad lean lean.txt");
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream in(m_dir / "lean.txt");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::size_t at = 0;
    for (const char* line : {" 0 l2\n", " 0 l1\n", " 0 l1+left\n", " 0 l1\n", " 0 l1+right\n", " 0 l1\n", " 0 -\n"}) {
        // Each search starts after the previous hit, so the lines must come in this order. The
        // plain l1 line is wanted three times, and each must be a new one. The newline in the
        // pattern keeps it from matching the start of l1+left.
        at = text.find(line, at);
        // This has to come before the increment, because adding one to npos gives 0 and the search
        // would begin again at the top.
        ASSERT_NE(at, std::string::npos) << line << "\n" << text;
        // Stepping one character past the hit stops the next search from finding the same line.
        ++at;
    }
    // A line with "after" would wait for some output of the game, and this script must run by
    // frame counts only.
    EXPECT_EQ(text.find("after "), std::string::npos) << "on frames alone\n" << text;
}

// The gun's and the squad's scripts wait for the trigger, then walk ahead
// (left stick forward) or turn left (right stick), and never press cross,
// which would end the level.
TEST_F(SpTools, DiscToolWritesLevel37sGunAndSquadPadScripts) {
    const CommandResult r = Run("disctool", "sp-pad squad .");
    ASSERT_EQ(r.status, 0) << r.out;
    // The four numbers are the left stick's two axes, then the right stick's, with 128 as the
    // centre. The 0 in second place pushes the left stick forward, and the 0 in third place turns
    // the right stick left. The dash means that no button is held.
    for (const auto& [file, move] : {std::pair{"sp-pad-gun.txt", " 0 - 128 0 128 128\n"},
                                     std::pair{"sp-pad-squad.txt", " 0 - 128 128 0 128\n"}}) {
        std::ifstream in(m_dir / file);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::size_t after = text.find("after end-of-level trigger: \"");
        ASSERT_NE(after, std::string::npos) << file << "\n" << text;
        // This alone would also pass when the move is missing, since npos is larger than any
        // position. The next check rules that out.
        EXPECT_GT(text.find(move), after) << file << "\n" << text;
        EXPECT_NE(text.find(move), std::string::npos) << file << "\n" << text;
        EXPECT_EQ(text.find(" 0 cross"), std::string::npos) << file << "\n" << text;
    }
}

}  // namespace

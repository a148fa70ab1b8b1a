/*
 * Builds small packs and checks them from two sides: through packtool's own commands and through
 * the game's pack reader and file interface. The fixture writes a source tree into a temporary
 * disc folder before each of its tests, and the commands then run from a folder on that disc, so
 * relative paths in the arguments depend on which folder is passed. The last test calls the
 * PackTool functions directly and damages bytes in memory.
 */
#include "core/pack_file.h"
#include "packtool/pack_tool.h"
#include "support/temp_disc.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the command in a folder of its own; standard error joins the output.
CommandResult Packtool(const std::string& args, const std::string& folder) {
    return RunBuiltProgram("packtool", args, folder);
}

void WriteHostFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    // The unnamed stream closes at the end of this statement, so the file is complete before a
    // command reads it.
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string ReadHostFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PacktoolCommand : public testing::Test {
protected:
    void SetUp() override {
        WriteHostFile(source() / "loc" / "us" / "Global.loc", "global table");
        // The length is given because the bytes hold a zero: five letters, the zero and four more
        // make 10. Without it the string would end after "level".
        WriteHostFile(source() / "LEVELS" / "MP_1" / "LEVEL.DFF", std::string("level\0data", 10));
        WriteHostFile(source() / "EMPTY.BIN", "");
        fs::create_directories(work());
    }
    fs::path source() const { return fs::path(disc.Root()) / "src"; }
    fs::path work() const { return fs::path(disc.Root()) / "work"; }

    TempDisc disc;
};

}  // namespace

TEST_F(PacktoolCommand, BuildsAPackTheGameReads) {
    CommandResult build = Packtool("build ../ZEB.PAK ../src", work().string());
    ASSERT_EQ(build.status, 0) << build.out;
    // The size in the message is compared with the file on disk, so a wrong report fails even if
    // the pack itself is good.
    EXPECT_EQ(build.out, "../ZEB.PAK: 3 files, " + std::to_string(fs::file_size(fs::path(disc.Root()) / "ZEB.PAK")) +
                             " bytes\n");
    ASSERT_EQ(PackOpen(), 1);
    EXPECT_EQ(PackEntryCount(), 3);
    RwFileFunctions* t = RwOsGetFileInterface();
    // The tree has this file as loc/us/Global.loc, so opening it by this name shows that case and
    // slash direction do not matter.
    RwFileHandle h = t->rwfopen("LOC\\US\\GLOBAL.LOC", "rb");
    ASSERT_NE(h, 0u);
    // A handle from 1 to 5 marks a file served out of the pack.
    ASSERT_LT(h, 6u) << "served from the pack";
    char text[32] = {};
    // The read asks for 32 bytes and gets the 12 in the entry. The zeroed buffer supplies the
    // terminator that the string comparison needs.
    EXPECT_EQ(t->rwfread(text, 1, sizeof text, h), 12u);
    EXPECT_STREQ(text, "global table");
    t->rwfclose(h);
    EXPECT_EQ(PackFindEntry("levels/mp_1/level.dff")->size, 10u);
    EXPECT_EQ(PackFindEntry("EMPTY.BIN")->size, 0u);
    PackClose();
}

TEST_F(PacktoolCommand, ListsKeysAndExtracts) {
    ASSERT_EQ(Packtool("build ZEB.PAK ../src", work().string()).status, 0);
    CommandResult list = Packtool("list ZEB.PAK", work().string());
    ASSERT_EQ(list.status, 0) << list.out;
    std::string dataKey = Packtool("key 'LEVELS\\MP_1\\LEVEL.DFF'", work().string()).out;
    // The device prefix, the slashes, the letter case and the version suffix must all drop out
    // before the key is made.
    EXPECT_EQ(dataKey, Packtool("key 'cdrom0:levels/mp_1/level.dff;1'", work().string()).out);
    // A key prints as 16 characters and a newline, which is why the newline is added back to the
    // listed key below.
    ASSERT_EQ(dataKey.size(), 17u);
    // Sorted paths: EMPTY.BIN, LEVELS\MP_1\LEVEL.DFF, LOC\US\GLOBAL.LOC; data after the directory.
    std::istringstream lines(list.out);
    std::string key;
    unsigned offset, size;
    std::vector<std::tuple<std::string, unsigned, unsigned>> rows;
    while (lines >> key >> offset >> size) rows.emplace_back(key, offset, size);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(std::get<0>(rows[1]) + "\n", dataKey);
    // The header takes 128 bytes and the three directory entries 16 each, so data starts at 176.
    // The empty file sorts first and still gets that offset.
    EXPECT_EQ(std::get<1>(rows[0]), 128u + 48u);
    EXPECT_EQ(std::get<2>(rows[1]), 10u);

    CommandResult out = Packtool("extract ZEB.PAK levels/mp_1/level.dff", work().string());
    EXPECT_EQ(out.status, 0);
    // With no output name the entry goes to standard output, and its zero byte has to survive.
    EXPECT_EQ(out.out, std::string("level\0data", 10));
    // The backslashes are escaped twice, once for C++ and once for the command line, so the tool
    // sees single ones.
    EXPECT_EQ(Packtool("extract ZEB.PAK LOC\\\\US\\\\GLOBAL.LOC copy.bin", work().string()).status, 0);
    EXPECT_EQ(ReadHostFile(work() / "copy.bin"), "global table");
}

TEST_F(PacktoolCommand, ErrorsExitWithOneAndSayWhy) {
    ASSERT_EQ(Packtool("build ZEB.PAK ../src", work().string()).status, 0);
    struct Case {
        std::string args;
        std::string message;
    };
    WriteHostFile(work() / "SHORT.PAK", "too short");
    const Case cases[] = {
        {"extract ZEB.PAK NOT\\\\THERE.BIN", "packtool: ZEB.PAK: no entry for \"NOT\\THERE.BIN\"\n"},
        {"list MISSING.PAK", "packtool: cannot read \"MISSING.PAK\"\n"},
        {"list SHORT.PAK", "packtool: SHORT.PAK: shorter than the 128-byte header\n"},
        {"build OUT.PAK ../nowhere", "packtool: \"../nowhere\" is not a folder\n"},
        {"frobnicate", "usage: packtool build OUT.PAK DIR\n"},
    };
    for (const Case& c : cases) {
        CommandResult r = Packtool(c.args, work().string());
        EXPECT_EQ(r.status, 1) << c.args;
        // Only the start of the output is compared, so the usage text may run on. Output shorter
        // than the message fails the comparison.
        EXPECT_EQ(r.out.substr(0, c.message.size()), c.message) << c.args;
    }
}

TEST_F(PacktoolCommand, PathsDifferingOnlyInCaseAreRefused) {
    // This needs a host file system that tells case apart; elsewhere the second write would
    // replace the first file and leave nothing to collide.
    WriteHostFile(source() / "a.txt", "1");
    WriteHostFile(source() / "A.TXT", "2");
    CommandResult r = Packtool("build ZEB.PAK ../src", work().string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("have the same pack key"), std::string::npos) << r.out;
}

TEST_F(PacktoolCommand, APackBuiltInsideItsFolderLeavesItselfOut) {
    CommandResult first = Packtool("build ZEB.PAK .", source().string());
    ASSERT_EQ(first.status, 0);
    // ZEB.PAK now lies in the folder being packed. Counting it would raise the number of files,
    // and the output would no longer match.
    CommandResult again = Packtool("build ZEB.PAK .", source().string());
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, first.out) << "the old pack is not packed into the new one";
}

TEST(PackToolLibrary, MalformedDirectoriesAreReported) {
    std::vector<std::uint8_t> pack;
    std::string error;
    ASSERT_TRUE(PackToolBuild({{"A", {'x'}}}, pack, error));
    std::vector<PackToolEntry> entries;
    ASSERT_TRUE(PackToolReadDirectory(pack, entries, error));
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_NE(PackToolFind(entries, "a"), nullptr);
    auto badCount = pack;
    // Byte 124 is the low byte of the entry count at the end of the header. Nine entries would
    // need 144 bytes of directory, and this pack has one.
    badCount[124] = 9;
    EXPECT_FALSE(PackToolReadDirectory(badCount, entries, error));
    EXPECT_EQ(error, "its entry count 9 does not fit the file");
    auto badOffset = pack;
    // This byte belongs to the first entry's offset, and 200 puts its single byte of data past the
    // end.
    badOffset[128 + 4] = 200;
    EXPECT_FALSE(PackToolReadDirectory(badOffset, entries, error));
    EXPECT_NE(error.find("lies outside the pack"), std::string::npos);
    EXPECT_EQ(PackToolPathOf("loc/us/Global.loc"), "LOC\\US\\GLOBAL.LOC");
}

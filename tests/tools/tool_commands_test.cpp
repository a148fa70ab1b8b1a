// The data tools' commands as a user runs them: dumps that build back into
// the same file, and arguments that are refused rather than misread.

#include "cmdstream/command_stream_writer.h"
#include "godwriter/god_writer.h"
#include "platform/netstack/ez_net_cnf.h"
#include "support/run_command.h"

#include "core/profile_block.h"

#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// All tests here use a folder named after the process alone. Tests in one process take turns with
// it, and clearing it before and after each keeps files from passing from one to the next.
class ToolCommands : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("tool_commands_" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Runs a tool in the test's folder; standard error joins the output.
    CommandResult Run(const std::string& tool, const std::string& args) const {
        return RunBuiltProgram(tool, args, m_dir.string());
    }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
    }
    // A file that does not exist reads as an empty string. The netcnf test depends on this when a
    // card has no list yet.
    std::string Read(const std::string& name) const {
        std::ifstream in(m_dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path m_dir;
};

// Takes a file through dump and build and expects the same bytes back. Both inputs are made by the
// writer libraries, so no sample files are needed.
TEST_F(ToolCommands, ADumpSavedToAFileBuildsTheSameFile) {
    CommandStreamWriter stream;
    stream.Reset().SendEvent("iMsgGo").GameData({1, 2, 3, 4});
    GodRecordTree record(GodID{1, 2}, GodBody().U32(5));
    const GodBytes god = GodWriteRecordSet({record});
    Write("in.dff", std::string(stream.Bytes().begin(), stream.Bytes().end()));
    Write("in.god", std::string(god.begin(), god.end()));
    const struct {
        const char* tool;
        const char* file;
    } cases[] = {{"cmdstream", "in.dff"}, {"godtool", "in.god"}};
    for (const auto& c : cases) {
        const CommandResult dump = Run(c.tool, std::string("dump ") + c.file);
        ASSERT_EQ(dump.status, 0) << c.tool << "\n" << dump.out;
        // Standard error is part of the captured output, so a stray warning from the dump would
        // end up in the script and could upset the build.
        Write("dump.txt", dump.out);
        const CommandResult build = Run(c.tool, "build dump.txt out.bin");
        ASSERT_EQ(build.status, 0) << c.tool << "\n" << build.out;
        EXPECT_EQ(Read("out.bin"), Read(c.file)) << c.tool << "\n" << dump.out;
    }
}

TEST_F(ToolCommands, DamagedInputFailsAndAnEmptyScriptBuildsAnEmptyFile) {
    Write("garbage", "this is not a stream of any kind");
    EXPECT_EQ(Run("cmdstream", "dump garbage").status, 1);
    EXPECT_EQ(Run("godtool", "dump garbage").status, 1);
    // A script with only a comment is valid and gives a file of no bytes, unlike the garbage
    // above, which is an error.
    Write("empty.txt", "# nothing\n");
    for (const char* tool : {"cmdstream", "godtool"}) {
        const CommandResult r = Run(tool, "build empty.txt empty.bin");
        EXPECT_EQ(r.status, 0) << tool << "\n" << r.out;
        EXPECT_TRUE(fs::exists(m_dir / "empty.bin")) << tool;
        EXPECT_EQ(fs::file_size(m_dir / "empty.bin"), 0u) << tool;
        // Removed so that the second tool cannot pass on the file the first one made.
        fs::remove(m_dir / "empty.bin");
    }
}

TEST_F(ToolCommands, NetseedsTakesNoOptionForItsFolder) {
    const CommandResult help = Run("netseeds", "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: netseeds DIR"), std::string::npos) << help.out;
    EXPECT_EQ(Run("netseeds", "--bogus").status, 2);
    // This must stay ahead of the next command, which does create a folder.
    EXPECT_TRUE(fs::is_empty(m_dir)) << "no folder named after an option";
    EXPECT_EQ(Run("netseeds", "seeds").status, 0);
    EXPECT_FALSE(fs::is_empty(m_dir / "seeds"));
}

}  // namespace

namespace {

TEST_F(ToolCommands, LayouttoolCompilesImageLinesAndRefusesUndeclaredKeys) {
    // The comment line is not counted, so two images are reported.
    Write("faces.txt", "# the faces\nimage normal 0 0 0.5 0.25\nimage icon 0.5 0.5 1 1\n");
    const CommandResult good = Run("layouttool", "index faces.txt faces.index");
    ASSERT_EQ(good.status, 0) << good.out;
    EXPECT_NE(good.out.find("2 images"), std::string::npos) << good.out;
    EXPECT_FALSE(Read("faces.index").empty());
    Write("bad.txt", "image normal 0 0 1 1\nfilter\n");
    const CommandResult bad = Run("layouttool", "index bad.txt bad.index");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("line 2: the key \"filter\" is not declared"), std::string::npos) << bad.out;
    EXPECT_FALSE(fs::exists(m_dir / "bad.index")) << "nothing is written for a refused file";
    const CommandResult atlas = Run("layouttool", "atlas uiatlas out");
    ASSERT_EQ(atlas.status, 0) << atlas.out;
    EXPECT_TRUE(fs::exists(m_dir / "out/uiatlas.txd") && fs::exists(m_dir / "out/uiatlas.index"));
    // An atlas name may not contain a slash. Mistakes in the arguments give status 2, whereas the
    // bad content above gave 1.
    EXPECT_EQ(Run("layouttool", "atlas a/b").status, 2);
    EXPECT_EQ(Run("layouttool", "index").status, 2);
}

TEST_F(ToolCommands, FonttoolWritesUiFontsWithTheirPages) {
    const CommandResult txd = Run("fonttool", "ui menu --scale 3");
    ASSERT_EQ(txd.status, 0) << txd.out;
    // The font table and its first page share the name given, and the page is a .txd unless --tga
    // asks for something else.
    EXPECT_TRUE(fs::exists(m_dir / "menu.bin") && fs::exists(m_dir / "menu_p0.txd"));
    const CommandResult tga = Run("fonttool", "ui grey --tga --grey pages");
    ASSERT_EQ(tga.status, 0) << tga.out;
    const std::string page = Read("pages/grey_p0.tga");
    // A TGA header is 18 bytes long. The length is asserted first so that bytes 2 and 16 can be
    // read: type 3 is uncompressed grey, and the other is the bits per pixel.
    ASSERT_GT(page.size(), 18u);
    EXPECT_EQ(page[2], 3) << "a grey TGA";
    EXPECT_EQ(page[16], 8);
    EXPECT_EQ(Run("fonttool", "ui menu --grey").status, 2) << "--grey needs --tga";
    // Scale 3 is accepted above and 9 is out of range. The next line refuses a name that would
    // lead out of the folder.
    EXPECT_EQ(Run("fonttool", "ui menu --scale 9").status, 2);
    EXPECT_EQ(Run("fonttool", "ui ../menu").status, 2);
}

}  // namespace
TEST_F(ToolCommands, CardtoolMakesAndListsACardAndRefusesWhatIsNotThere) {
    fs::create_directories(m_dir / "cards");
    CommandResult r = Run("cardtool", "new cards --slot 1 --clusters 100");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::is_directory(m_dir / "cards/port0-slot1"));
    // The size is kept in a .card file beside the card's folder, not inside it.
    EXPECT_NE(Read("cards/port0-slot1.card").find("clusters 100"), std::string::npos);
    // Making the same card again must fail, or the saves on the first one could be lost.
    r = Run("cardtool", "new cards --slot 1");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("already there"), std::string::npos) << r.out;
    fs::create_directories(m_dir / "cards/port0-slot1/BASLUS-99901");
    // The digit before .chk is the save slot, so this is slot 2. At 300 bytes it is shorter than a
    // profile block and is listed as damaged, while slot 0 has no file and is listed as missing.
    Write("cards/port0-slot1/BASLUS-99901/BASLUS-99901_2.chk", std::string(300, 'x'));
    r = Run("cardtool", "ls cards --slot 1");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("3 of 100 clusters used"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("BASLUS-99901/BASLUS-99901_2.chk"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("slot 2: damaged (300 bytes"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("slot 0: missing"), std::string::npos) << r.out;
    // The card made above is in slot 1, and without --slot the listing looks for one that was
    // never made. That gives status 1, but a port of 2 is a bad argument and gives 2.
    EXPECT_EQ(Run("cardtool", "ls cards").status, 1);
    EXPECT_EQ(Run("cardtool", "ls cards --port 2").status, 2);
    EXPECT_EQ(Run("cardtool", "format cards").status, 2);
}

// A single-player save of level 38: damaged by the multiplayer program's
// range of levels (8), valid by the campaign's (39); the listing gives its
// progress flags.
TEST_F(ToolCommands, CardtoolListsASaveByTheLevelRangeAskedForWithItsProgress) {
    fs::create_directories(m_dir / "cards");
    ASSERT_EQ(Run("cardtool", "new cards").status, 0);
    std::uint8_t block[kProfileBlockSize] = {};
    // Starting from the default block leaves the level as the only reason for the save to be
    // refused.
    ProfileDefaultBlock(block);
    // The level takes two bytes, low byte first.
    block[ProfileBlock::kLevel] = 38;
    block[ProfileBlock::kLevel + 1] = 0;
    const std::uint32_t progress = 0x403F;
    std::memcpy(block + ProfileBlock::kReserved, &progress, 4);
    // The checksum is taken after the level and the progress are in place. One made earlier could
    // be out of date, and the save would then be damaged whatever level range was asked for.
    const std::uint16_t sum = ProfileChecksum(block);
    block[ProfileBlock::kChecksum] = static_cast<std::uint8_t>(sum);
    block[ProfileBlock::kChecksum + 1] = static_cast<std::uint8_t>(sum >> 8);
    fs::create_directories(m_dir / "cards/port0-slot0/BASLUS-99901");
    Write("cards/port0-slot0/BASLUS-99901/BASLUS-99901_0.chk", std::string(reinterpret_cast<char*>(block), sizeof block));
    CommandResult r = Run("cardtool", "ls cards");
    // Listing a damaged save is not a failure, so the status stays 0 and only the text tells the
    // two listings apart.
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("slot 0: damaged tag"), std::string::npos) << r.out;
    r = Run("cardtool", "ls cards --highest-level 39");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("slot 0: valid tag 1BEZ"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("progress 0x403F\n"), std::string::npos) << r.out;
    // 39 is the highest value accepted, and 40 is refused as a bad argument.
    EXPECT_EQ(Run("cardtool", "ls cards --highest-level 40").status, 2);
    EXPECT_EQ(Run("cardtool", "new cards --port 1 --highest-level 39").status, 2) << "a listing's option";
}

TEST_F(ToolCommands, CardtoolNetcnfWritesTheListOntoACardAndRefusesBadArguments) {
    fs::create_directories(m_dir / "cards");
    ASSERT_EQ(Run("cardtool", "new cards").status, 0);
    ASSERT_EQ(Run("cardtool", "new cards --port 1").status, 0);
    // The cases share two cards and run in order, so each refusal is checked against the list an
    // earlier case left. Status 2 is for arguments that cannot be read, such as a bad port or
    // option. Status 1 is for ones that can be read but not carried out, such as a name with a
    // semicolon or more than 10 names. --invalid counts from 1, so 2 marks Gone, the second name,
    // with type -1. --bad-magic and --truncate write damaged lists on purpose and still succeed.
    const struct {
        const char* args;
        int status;
        const char* file;  // what the card in port 0 (1 for "1 ...") holds after, null for unchanged
        int read;          // what the reader makes of it: a count or an error
        const char* says;
    } cases[] = {
        {"0 Home", 0, "NETCNF 1\nHome;3;127.0.0.1\n", 1, "1 network configuration"},
        {"0 Home Office", 0, "NETCNF 1\nHome;3;127.0.0.1\nOffice;3;127.0.0.1\n", 2, "port0-slot0/NETCNF.TXT"},
        {"1 Other", 0, "NETCNF 1\nOther;3;127.0.0.1\n", 1, "port1-slot0"},
        {"0 Home Office --bad-magic", 0, "NETCNF 0\nHome;3;127.0.0.1\nOffice;3;127.0.0.1\n", kEzNetCnfErrorMagic, ""},
        {"0 Home Office --truncate", 0, "NETCNF 1\nHome;3;127.0.0.1\nOffice", kEzNetCnfErrorCorrupt, ""},
        {"0 --invalid 2 Home Gone Office", 0, "NETCNF 1\nHome;3;127.0.0.1\nGone;-1;127.0.0.1\nOffice;3;127.0.0.1\n", 3,
         ""},
        {"0 Home --invalid 2", 1, nullptr, 0, "--invalid 2: no such configuration"},
        {"0 Home --invalid 0", 2, nullptr, 0, "--invalid needs"},
        {"0 Home --invalid", 2, nullptr, 0, "--invalid needs"},
        {"0 Home --bad", 2, nullptr, 0, "bad option --bad"},
        {"0", 2, nullptr, 0, "usage"},
        {"2 Home", 2, nullptr, 0, "bad port 2"},
        {"x Home", 2, nullptr, 0, "bad port x"},
        {"0 'A;B'", 1, nullptr, 0, "no ';'"},
        {"0 '#Home'", 1, nullptr, 0, "leading '#'"},
        {"0 ''", 1, nullptr, 0, "1 to 31 characters"},
        {"0 0123456789012345678901234567890123", 1, nullptr, 0, "1 to 31 characters"},
        {"0 a b c d e f g h i j k", 1, nullptr, 0, "1 to 10 configuration names, not 11"},
    };
    std::string before[2];
    for (const auto& c : cases) {
        // Anything that does not begin with 1 is checked against port 0, so the cases with a bad
        // port also show that its list is untouched.
        const int port = c.args[0] == '1' ? 1 : 0;
        const std::string file = "cards/port" + std::to_string(port) + "-slot0/NETCNF.TXT";
        // Read just before the command, since this is what a refused command must leave in place.
        before[port] = Read(file);
        CommandResult r = Run("cardtool", std::string("netcnf cards ") + c.args);
        EXPECT_EQ(r.status, c.status) << c.args << ": " << r.out;
        // An empty text is found in any output, so cases without a message pass here.
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
        const std::string text = Read(file);
        EXPECT_EQ(text, c.file ? std::string(c.file) : before[port]) << c.args << ": a refusal leaves the list";
        if (!c.file) continue;
        ezNetCnfCombinationList list;
        // The game's own parser reads the list back and returns the number of entries, or an error
        // code for the two damaged lists.
        EXPECT_EQ(ParseNetConfigText(text.data(), text.size(), list), c.read) << c.args;
        // Only the case with --invalid has three entries, and the marked one is second, at index
        // 1.
        if (c.read == 3) {
            EXPECT_EQ(list.list[1].connectionType, -1) << "the mark reads as invalid";
        }
    }
    // A leftover file with this ending would mean that a new list was written but not moved into
    // place.
    EXPECT_FALSE(fs::exists(m_dir / "cards/port0-slot0/NETCNF.TXT.new"));
    CommandResult r = Run("cardtool", "netcnf cards 0 Home");
    // The same command is run again once the card's folder is gone. It must fail and point to
    // cardtool new, because creating the folder itself would make a card that nobody asked for.
    fs::remove_all(m_dir / "cards/port0-slot0");
    r = Run("cardtool", "netcnf cards 0 Home");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("port0-slot0: no card (make one with cardtool new)"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(m_dir / "cards/port0-slot0")) << "no card is made on the way";
}

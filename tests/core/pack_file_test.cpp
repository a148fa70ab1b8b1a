/*
 * Exercises a pack archive that takes the place of loose disc files by swapping functions in the
 * file table. A test typically writes ZEB.PAK with the pack tool, calls PackOpen to lay the hooks
 * and then works through the table: a name in the pack is read from its entry, another falls
 * through to the disc. The recording open sits beneath the hooks and shows what reached the disc.
 * The table is shared by the tests, so the pack has to be closed after each one.
 */
#include "core/file_in.h"
#include "core/pack_file.h"
#include "packtool/pack_tool.h"
#include "platform/disc/rtfs.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The letters repeat every 26, so position 26 is A again and the last byte, 59 (59 % 26 = 7), is
// H. The seek tests rely on these positions.
std::string Sixty() {
    std::string s;
    for (int i = 0; i < 60; ++i) s.push_back(static_cast<char>('A' + i % 26));
    return s;
}

// Real opens seen below the pack, to tell where a file went.
std::vector<std::string> g_realOpens;
RwFileHandle RecordingOpen(const char* name, const char* mode) {
    g_realOpens.push_back(std::string(name) + " " + mode);
    return RtFSManagerFOpen(name, mode);
}

// The disc is a member, so it is built before SetUp and destroyed after TearDown: the pack is
// closed while its disc still exists.
class PackFile : public testing::Test {
protected:
    void SetUp() override {
        g_realOpens.clear();
        // Laid before PackOpen, so that the pack saves this function as the one to fall back on
        // and to restore.
        RwOsGetFileInterface()->rwfopen = RecordingOpen;
    }
    // With no pack open PackClose just gives 0, so a test may close the pack itself.
    void TearDown() override { PackClose(); }

    // A pack of the given files, written as the disc's ZEB.PAK.
    void WritePack(const std::vector<PackToolFile>& files) {
        std::vector<std::uint8_t> pack;
        std::string error;
        // A failure here leaves only this helper, not the calling test, which then stops at its
        // own check of PackOpen.
        ASSERT_TRUE(PackToolBuild(files, pack, error)) << error;
        disc.Write("ZEB.PAK", pack);
    }
    // SIXTY.BIN is both packed and loose with the same bytes, so the two ways of reading can be
    // compared.
    void WriteStandardPack() {
        WritePack({{"LINES.TXT", Bytes("one\ntwo\nthree")},
                   {"DATA\\SIXTY.BIN", Bytes(Sixty())},
                   {"A.TXT", Bytes("first file")},
                   {"B.TXT", Bytes("second file")},
                   {"C.TXT", Bytes("c")},
                   {"D.TXT", Bytes("d")},
                   {"E.TXT", Bytes("e")}});
        disc.Write("LOOSE.TXT", "only on the disc");
        disc.Write("DATA/SIXTY.BIN", Sixty());
    }

    RwFileFunctions& Table() { return *RwOsGetFileInterface(); }
    std::string Read(RwFileHandle h, std::size_t n) {
        std::string out(n, '\0');
        // Shrinks the text to the count read, so a short read shows as a shorter string. With
        // items of size 1, items and bytes agree.
        out.resize(Table().rwfread(out.data(), 1, n, h));
        return out;
    }

    TempDisc disc;
};

}  // namespace

TEST_F(PackFile, OpensAndLaysItsHooks) {
    WriteStandardPack();
    ASSERT_EQ(PackOpen(), 1);
    EXPECT_EQ(PackOpen(), 0) << "already open";
    EXPECT_EQ(PackEntryCount(), 7);
    EXPECT_EQ(Table().rwfopen, PackFOpen);
    EXPECT_EQ(Table().rwfread, PackFRead);
    EXPECT_EQ(Table().rwfwrite, RtFSManagerFWrite) << "write, puts and flush stay";
    EXPECT_EQ(Table().rwftell, PackFTell) << "a packed file tells its position as a loose one does";
    RwFileHandle sixty = Table().rwfopen("DATA\\SIXTY.BIN", "rb");
    ASSERT_NE(sixty, 0u);
    EXPECT_EQ(Table().rwfseek(sixty, 0, SEEK_END), 0);
    // The position counts from the start of the entry, not of the pack, so at the end it equals
    // the file's size.
    EXPECT_EQ(Table().rwftell(sixty), 60);
    EXPECT_EQ(Table().rwfseek(sixty, 10, SEEK_SET), 0);
    EXPECT_EQ(Table().rwftell(sixty), 10);
    Table().rwfclose(sixty);
    ASSERT_NE(PackFindEntry("cdrom0:data\\sixty.bin;1"), nullptr) << "device, case, separators and version";
    EXPECT_EQ(PackFindEntry("cdrom0:\\DATA\\SIXTY.BIN"), nullptr) << "pack paths have no leading separator";
    EXPECT_EQ(PackFindEntry("data/sixty.bin")->size, 60u);
    EXPECT_EQ(PackFindEntry("SIXTY.BIN"), nullptr);
    EXPECT_TRUE(PackFExist("a.txt"));
    EXPECT_FALSE(PackFExist("LOOSE.TXT")) << "files outside the pack count as absent";
    EXPECT_EQ(PackClose(), 1);
    EXPECT_EQ(Table().rwfopen, RecordingOpen) << "the saved table comes back";
    EXPECT_EQ(PackClose(), 0);
}

TEST_F(PackFile, HandlesOneToFourThenNoneWhileLooseAndWrittenFilesGoToTheDisc) {
    WriteStandardPack();
    ASSERT_EQ(PackOpen(), 1);
    // Drops whatever PackOpen itself may have opened, so the list holds just the opens made below.
    g_realOpens.clear();
    RwFileHandle h[5];
    const char* names[5] = {"A.TXT", "B.TXT", "C.TXT", "D.TXT", "E.TXT"};
    for (int i = 0; i < 5; ++i) h[i] = Table().rwfopen(names[i], "rb");
    EXPECT_EQ(h[0], 1u);
    EXPECT_EQ(h[1], 2u);
    EXPECT_EQ(h[2], 3u);
    EXPECT_EQ(h[3], 4u);
    EXPECT_EQ(h[4], 0u) << "a fifth pack file fails";
    EXPECT_TRUE(g_realOpens.empty());

    RwFileHandle loose = Table().rwfopen("LOOSE.TXT", "rb");
    // The hooks are given nothing but a handle, so a loose one must not fall among the pack's 1 to
    // 4.
    EXPECT_GE(loose, 6u);
    EXPECT_EQ(Read(loose, 100), "only on the disc");
    Table().rwfclose(loose);
    // A.TXT is in the pack, yet a write mode goes past it to the disc, as the record below shows.
    EXPECT_EQ(Table().rwfopen("A.TXT", "wb"), 0u) << "the disc is read-only";
    EXPECT_EQ(g_realOpens, (std::vector<std::string>{"LOOSE.TXT rb", "A.TXT wb"}));

    // Slot 2 held B.TXT; the next open takes that number while 1, 3 and 4 stay in use.
    EXPECT_EQ(Table().rwfclose(2), 0);
    EXPECT_EQ(Table().rwfopen("E.TXT", "rb"), 2u) << "a closed slot is reused";
    EXPECT_EQ(Read(2, 10), "e");
}

TEST_F(PackFile, HandlesThatAreNoOpenSlotAreRefused) {
    WriteStandardPack();
    ASSERT_EQ(PackOpen(), 1);
    char buffer[8];
    // 0 is what a failed open gives, 1 is a slot with nothing open in it, and 5 is one past the
    // last slot.
    for (RwFileHandle h : {RwFileHandle{0}, RwFileHandle{1}, RwFileHandle{5}}) {
        SCOPED_TRACE(h);
        EXPECT_EQ(PackFClose(h), -1);
        EXPECT_EQ(PackFRead(buffer, 1, 8, h), 0u);
        EXPECT_EQ(PackFGets(buffer, 8, h), nullptr);
        EXPECT_EQ(PackFSeek(h, 0, SEEK_SET), -1);
        // A refused handle counts as at its end, so a loop that reads until the end stops.
        EXPECT_EQ(PackFEof(h), 1);
        EXPECT_EQ(PackSlotFileSize(h), 0u);
    }
    // Closing handle 0 (a failed open) frees nothing: four files still fit, not five.
    for (int i = 0; i < 4; ++i) EXPECT_NE(Table().rwfopen("C.TXT", "rb"), 0u);
    EXPECT_EQ(Table().rwfopen("C.TXT", "rb"), 0u);
}

TEST_F(PackFile, ReadsStopAtTheEntryAndARewindReadsAgain) {
    WriteStandardPack();
    ASSERT_EQ(PackOpen(), 1);
    RwFileHandle h = Table().rwfopen("data\\sixty.bin", "rb");
    ASSERT_NE(h, 0u);
    EXPECT_EQ(PackSlotFileSize(h), 60u);
    EXPECT_EQ(Table().rwfeof(h), 0);
    EXPECT_EQ(Read(h, 100), Sixty());
    EXPECT_EQ(Table().rwfeof(h), 1);
    EXPECT_EQ(Read(h, 10), "");
    ASSERT_EQ(Table().rwfseek(h, 0, SEEK_SET), 0);
    // The seek has to clear the end flag, or a loop that tests it would read nothing the second
    // time.
    EXPECT_EQ(Table().rwfeof(h), 0);
    EXPECT_EQ(Read(h, 100), Sixty()) << "as the same file read loose";

    // The same steps on the loose copy.
    PackClose();
    // The saved table is back by now, so this open goes to the disc.
    RwFileHandle loose = Table().rwfopen("DATA/SIXTY.BIN", "rb");
    EXPECT_EQ(Read(loose, 100), Sixty());
    EXPECT_EQ(Table().rwfeof(loose), 1);
    Table().rwfseek(loose, 0, SEEK_SET);
    EXPECT_EQ(Read(loose, 100), Sixty());
    Table().rwfclose(loose);
}

TEST_F(PackFile, ExactReadsSetTheEndFlagAndSeeksClampToTheEntry) {
    WriteStandardPack();
    ASSERT_EQ(PackOpen(), 1);
    RwFileHandle h = Table().rwfopen("DATA\\SIXTY.BIN", "rb");
    EXPECT_EQ(Read(h, 59), Sixty().substr(0, 59));
    EXPECT_EQ(Table().rwfeof(h), 0);
    EXPECT_EQ(Read(h, 1), "H");
    EXPECT_EQ(Table().rwfeof(h), 1) << "reading the last byte reaches the end";

    // A target before the entry clamps to 0 and one past it to 60; the reads show where the
    // position ended up.
    Table().rwfseek(h, -10, SEEK_SET);
    EXPECT_EQ(Read(h, 3), "ABC");
    Table().rwfseek(h, 10, SEEK_END);
    EXPECT_EQ(Read(h, 3), "");
    EXPECT_EQ(Table().rwfeof(h), 1);
    // 60 - 2 = 58, and 58 % 26 = 6 is G. Two of the five bytes asked for remain.
    Table().rwfseek(h, -2, SEEK_END);
    EXPECT_EQ(Read(h, 5), "GH");
    Table().rwfseek(h, 0, SEEK_SET);
    Table().rwfseek(h, 26, SEEK_CUR);
    // The relative seeks add up: 26 + 1 = 27, which is B in the second run of the alphabet.
    Table().rwfseek(h, 1, SEEK_CUR);
    EXPECT_EQ(Read(h, 2), "BC");
    // Item sizes other than 1 count bytes all the same.
    Table().rwfseek(h, 0, SEEK_SET);
    char words[64];
    // 16 items of 4 would be 64 bytes. The result is the 60 bytes copied, where C's fread would
    // give 15 whole items.
    EXPECT_EQ(Table().rwfread(words, 4, 16, h), 60u);
}

TEST_F(PackFile, TwoFilesReadAlternatelyGetTheirOwnBytes) {
    WriteStandardPack();
    ASSERT_EQ(PackOpen(), 1);
    RwFileHandle a = Table().rwfopen("A.TXT", "rb");
    RwFileHandle b = Table().rwfopen("B.TXT", "rb");
    std::string ra, rb;
    // Twelve turns outlast both texts, of 10 and 11 bytes, so the last reads add nothing. Taking
    // turns makes each read depend on its own file's position.
    for (int i = 0; i < 12; ++i) {
        ra += Read(a, 1);
        rb += Read(b, 1);
    }
    EXPECT_EQ(ra, "first file");
    EXPECT_EQ(rb, "second file");
}

TEST_F(PackFile, LinesAreReadInsideTheEntry) {
    WriteStandardPack();
    ASSERT_EQ(PackOpen(), 1);
    RwFileHandle h = Table().rwfopen("LINES.TXT", "rb");
    char line[32];
    ASSERT_NE(Table().rwfgets(line, sizeof line, h), nullptr);
    EXPECT_STREQ(line, "one\n");
    // A length of 3 is two characters and the NUL; the next call goes on with the rest of the same
    // line.
    ASSERT_NE(Table().rwfgets(line, 3, h), nullptr);
    EXPECT_STREQ(line, "tw") << "cut at the length";
    ASSERT_NE(Table().rwfgets(line, sizeof line, h), nullptr);
    EXPECT_STREQ(line, "o\n");
    ASSERT_NE(Table().rwfgets(line, sizeof line, h), nullptr);
    EXPECT_STREQ(line, "three") << "the last line stops at the entry, not at the next file";
    EXPECT_EQ(Table().rwfeof(h), 1);
    EXPECT_EQ(Table().rwfgets(line, sizeof line, h), nullptr);
    // A line read after another file's read still starts where it left off.
    Table().rwfseek(h, 4, SEEK_SET);
    // Position 4 is the start of "two". The read of A.TXT in between must not shift it.
    RwFileHandle other = Table().rwfopen("A.TXT", "rb");
    EXPECT_EQ(Read(other, 5), "first");
    ASSERT_NE(Table().rwfgets(line, sizeof line, h), nullptr);
    EXPECT_STREQ(line, "two\n");
}

TEST_F(PackFile, FileInputReadsThroughThePack) {
    // The length is passed because the text has NULs inside, which would otherwise end it after
    // one byte. The first four bytes are 7, low byte first.
    WritePack({{"TABLE.BIN", Bytes(std::string("\x07\x00\x00\x00xyz", 7))}});
    ASSERT_EQ(PackOpen(), 1);
    cFileIn* in = nullptr;
    cFileIn::Open("table.bin", in);
    ASSERT_NE(in, nullptr);
    std::uint32_t v = 0;
    EXPECT_TRUE(in->ReadU32(v));
    EXPECT_EQ(v, 7u);
    char rest[3];
    EXPECT_TRUE(in->ReadBytes(rest, 3));
    EXPECT_TRUE(in->IsEof());
    delete in;
}

// The pack flags the end as soon as an entry's last byte is read, so a
// string whose NUL ends the entry must still come back whole.
TEST_F(PackFile, AStringEndingTheEntryIsRead) {
    WritePack({{"NAMES.BIN", Bytes(std::string("page0\0page1\0", 12))},
                {"CUT.BIN", Bytes(std::string("page", 4))}});
    ASSERT_EQ(PackOpen(), 1);
    cFileIn* in = nullptr;
    cFileIn::Open("names.bin", in);
    ASSERT_NE(in, nullptr);
    char name[16];
    EXPECT_TRUE(in->ReadString(name, sizeof name));
    EXPECT_STREQ(name, "page0");
    EXPECT_TRUE(in->ReadString(name, sizeof name));
    EXPECT_STREQ(name, "page1");
    EXPECT_TRUE(in->IsEof());
    EXPECT_FALSE(in->ReadString(name, sizeof name));
    delete in;

    cFileIn::Open("cut.bin", in);
    ASSERT_NE(in, nullptr);
    EXPECT_FALSE(in->ReadString(name, sizeof name)) << "the end of the entry before the NUL";
    // The failed read leaves an empty string, neither the "page" found before the end nor the
    // earlier "page1".
    EXPECT_STREQ(name, "");
    delete in;
}

TEST_F(PackFile, NoPackMeansLooseFilesOnly) {
    disc.Write("LOOSE.TXT", "x");
    EXPECT_EQ(PackOpen(), 0);
    EXPECT_FALSE(PackIsOpen());
    EXPECT_EQ(Table().rwfopen, RecordingOpen);
}

TEST_F(PackFile, MalformedPacksAreNotUsed) {
    std::vector<std::uint8_t> good;
    std::string error;
    // The 128-byte header is followed by two directory entries of 16 bytes and 6 bytes of data,
    // 166 in all. The cases spoil copies of this pack.
    ASSERT_TRUE(PackToolBuild({{"A.TXT", Bytes("aaaa")}, {"B.TXT", Bytes("bb")}}, good, error));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"shorter than the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 100)});
    auto huge = good;
    // The count starts at byte 124, low byte first, so this makes it 0x7F0000FF; times 16 it no
    // longer fits in 32 bits.
    huge[124] = 0xFF;
    huge[127] = 0x7F;
    cases.push_back({"count far too large", huge});
    auto oneMore = good;
    oneMore[124] = 3;  // 3 entries would need 48 bytes; 38 follow the header
    cases.push_back({"count one too large", oneMore});
    // The 20 bytes left hold the first entry and 4 bytes of the second.
    cases.push_back({"directory cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 128 + 20)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        disc.Write("ZEB.PAK", c.bytes);
        // The packed A.TXT holds "aaaa", so reading "loose a" proves that the disc's file was
        // used.
        disc.Write("A.TXT", "loose a");
        EXPECT_EQ(PackOpen(), 0);
        EXPECT_EQ(Table().rwfopen, RecordingOpen) << "no hook laid";
        RwFileHandle h = Table().rwfopen("A.TXT", "rb");
        EXPECT_EQ(Read(h, 20), "loose a");
        Table().rwfclose(h);
    }
}

TEST_F(PackFile, EntriesOutsideThePackAreSkipped) {
    std::vector<std::uint8_t> pack;
    std::string error;
    ASSERT_TRUE(PackToolBuild({{"A.TXT", Bytes("aaaa")}, {"B.TXT", Bytes("bb")}}, pack, error));
    // 0xF0 is 240, past the pack's 166 bytes. One bad entry is dropped by itself, while a bad
    // count refuses the whole pack.
    pack[128 + 4] = 0xF0;  // A's offset far beyond the end
    disc.Write("ZEB.PAK", pack);
    ASSERT_EQ(PackOpen(), 1);
    EXPECT_EQ(PackEntryCount(), 1);
    EXPECT_EQ(PackFindEntry("A.TXT"), nullptr);
    RwFileHandle h = Table().rwfopen("B.TXT", "rb");
    EXPECT_EQ(Read(h, 10), "bb");
}

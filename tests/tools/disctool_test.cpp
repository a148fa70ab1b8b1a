/*
 * Checks the demo disc contents mostly in memory: the tests build the level, textures, script or
 * card files and read the raw bytes back, without going through a loader. Level files are treated
 * as chains of {type, size, payload} records ended by a lone type word 11, and Word is the reader
 * these walks share. Two tests also write to disk, one by running the built disctool program
 * through a shell and one by calling WriteDemoFiles. Each of those works in a temporary folder
 * named by process id and removes it before and after. No state passes from one test to another.
 */
#include "disctool/demo_card_files.h"
#include "disctool/demo_level.h"
#include "disctool/demo_script.h"
#include "disctool/demo_textures.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Runs the program through the shell with its output discarded, so the exit status is all a test
// can judge. The arguments go to the shell as they stand, and callers must quote their own paths.
// A run that did not exit normally gives -1, which matches no expected code but does count as "not
// 0".
int Disctool(const std::string& args) {
    const std::string command = "'" + std::string(GameBinaryDir()) + "/bin/disctool' " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads a little-endian word: bytes 0B 00 00 00 give 11. The top byte is widened to unsigned
// before its shift, because 0x80 or more shifted by 24 would not fit a signed int. Nothing is
// bounds-checked here, so the caller must know that four bytes remain.
std::uint32_t Word(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

}  // namespace

TEST(DisctoolDemo, TheLevelHasItsFilesAndSectionsWithTheirOwnWorlds) {
    const std::vector<DemoLevelFile> files = BuildDemoLevel();
    std::vector<std::string> paths;
    for (const DemoLevelFile& f : files) paths.push_back(f.path);
    for (const char* p : {"LEVELS/MP_1/GLOBAL.DFF", "LEVELS/MP_1/LEVEL.DFF", "LEVELS/MP_1/LEVEL.RWS",
                          "LEVELS/MP_1/GODDATA.DFF", "LEVELS/MP_1/SECTIONS/S_1.RWS", "LEVELS/MP_1/SECTIONS/S_2.RWS"})
        EXPECT_NE(std::find(paths.begin(), paths.end(), p), paths.end()) << p;
    // Every section file: records of {type, size} that end with type 11, one
    // of them an opaque world (type 0) whose chunk differs from the others'.
    std::vector<std::vector<std::uint8_t>> worlds;
    for (const DemoLevelFile& f : files) {
        if (f.path.find("SECTIONS") == std::string::npos) continue;
        std::size_t at = 0;
        bool ended = false;
        // Only four bytes are asked for because the closing record is a type word alone, with no
        // size after it.
        while (at + 4 <= f.bytes.size()) {
            const std::uint32_t type = Word(f.bytes, at);
            if (type == 11) {
                // The end word must also be the last four bytes of the file; anything trailing
                // after it leaves ended false.
                ended = at + 4 == f.bytes.size();
                break;
            }
            const std::uint32_t size = Word(f.bytes, at + 4);
            // Fatal on purpose: the copy below takes iterators up to this same bound, and a size
            // past the end would run them off the buffer.
            ASSERT_LE(at + 8 + size, f.bytes.size()) << f.path;
            if (type == 0) {
                // This 11 is the id of the chunk inside the payload, not the type 11 that ends the
                // file; the two are told apart only by where they stand.
                EXPECT_EQ(Word(f.bytes, at + 8), 11u) << "a world chunk";
                worlds.emplace_back(f.bytes.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                    f.bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + size));
            }
            // The size leaves out the record's own eight header bytes, so a payload of 20 moves on
            // by 28.
            at += 8 + size;
        }
        EXPECT_TRUE(ended) << f.path;
    }
    // Both entries are indexed next, so fewer than two must stop the test here.
    ASSERT_GE(worlds.size(), 2u);
    EXPECT_NE(worlds[0], worlds[1]);
}

TEST(DisctoolDemo, TheCommandWritesTheLevelAndRefusesBadUse) {
    const fs::path dir = fs::temp_directory_path() / ("disctool-demo-" + std::to_string(::getpid()));
    // Process ids are reused, so a folder left by an earlier run that died could otherwise make
    // the existence checks pass.
    fs::remove_all(dir);
    EXPECT_EQ(Disctool("demo '" + dir.string() + "'"), 0);
    EXPECT_TRUE(fs::exists(dir / "LEVELS/MP_1/LEVEL.RWS"));
    EXPECT_TRUE(fs::exists(dir / "LEVELS/MP_1/SECTIONS/S_2.RWS"));
    // Exit code 2 stands for wrong usage, here a missing folder and then an unknown command; a
    // write that fails need only be non-zero.
    EXPECT_EQ(Disctool("demo"), 2);
    EXPECT_EQ(Disctool("levels '" + dir.string() + "'"), 2);
    // Linux lets nobody create folders under /proc, not even root, so this fails whichever user
    // runs the tests.
    EXPECT_NE(Disctool("demo /proc/no-such-place"), 0);
    fs::remove_all(dir);
}

// A demo script the assembler refuses stops the build with the assembler's
// message: before, the level was written with an empty image in its place.
TEST(DisctoolDemo, ARefusedScriptFailsTheBuildWithTheAssemblersMessage) {
    try {
        AssembleDemoScript("blob class id=0x7099 name=Broken\nstate 0\n  call NoSuchNative\n");
        // FAIL records the failure and returns from the test, so the lines after the try block run
        // only when the exception was caught.
        FAIL() << "the broken script was assembled";
    } catch (const DemoScriptError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("blob class id=0x7099 name=Broken"), std::string::npos) << text;
        // The unknown call stands on the third line of the text, after the class line and the
        // state line.
        EXPECT_NE(text.find("line 3"), std::string::npos) << text;
        EXPECT_NE(text.find("NoSuchNative"), std::string::npos) << text;
    }
    const fs::path dir = fs::temp_directory_path() / ("disctool-refused-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string error;
    // The builder is passed in as a callback that throws before it can return its list.
    // WriteDemoFiles has to turn that exception into a false result and an error text, and must
    // not have put the listed path on disk.
    const bool written = WriteDemoFiles(dir.string(), error, [] {
        std::vector<DemoLevelFile> files{{"LEVELS/MP_1/GLOBAL.DFF", {}}};
        files[0].bytes = AssembleDemoScript("state 0\n  call NoSuchNative\n");
        return files;
    });
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("refused"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "LEVELS/MP_1/GLOBAL.DFF"));
    fs::remove_all(dir);
}

TEST(DisctoolDemo, TheLevelCarriesItsCloneModelsAndAVisibilityListPerSection) {
    // Version 0 selects the short table form, which has no version word; any other value is
    // expected back as the table's first word.
    for (const std::uint32_t version : {0x10003u, 0u}) {
        DemoLevelOptions options;
        options.visibilityVersion = version;
        const std::vector<DemoLevelFile> files = BuildDemoLevel(options);
        // The checks below take the level file by its position in the list, so a change in build
        // order has to stop the test here.
        ASSERT_EQ(files[2].path, "LEVELS/MP_1/LEVEL.RWS");
        const auto clumps = LevelRecordPayloads(files[2].bytes, 15);
        ASSERT_EQ(clumps.size(), 1u);
        EXPECT_EQ(Word(clumps[0], 0), 16u) << "a clump chunk";
        const auto tables = LevelRecordPayloads(files[2].bytes, 7);
        ASSERT_EQ(tables.size(), 1u);
        const std::vector<std::uint8_t>& t = tables[0];
        // Short form {N, offsets}; long form {version, N, offsets}.
        const std::size_t head = version == 0 ? 0 : 4;
        if (version != 0) {
            EXPECT_EQ(Word(t, 0), version);
        }
        ASSERT_EQ(Word(t, head), 4u) << "three sections and the level's own list";
        for (std::uint32_t k = 0; k < 4; ++k) {
            // Entry k follows the count. For k = 2 it is read at byte 12 in the short form and at
            // byte 16 in the long one. The offset found there counts from the start of the
            // payload, version word included, since it is used on t directly.
            const std::uint32_t list = Word(t, head + 4 + 4 * k);
            ASSERT_LT(list + 64, t.size());
            EXPECT_EQ(Word(t, list), 1u) << "each list begins with its crates, clone 1";
        }
        // The records come after the level dictionary their models' textures are in.
        std::size_t at = 0;
        std::vector<std::uint32_t> order;
        // The walk has no bounds check and relies on the closing type 11 to stop.
        while (Word(files[2].bytes, at) != 11) {
            order.push_back(Word(files[2].bytes, at));
            at += 8 + Word(files[2].bytes, at + 4);
        }
        // A missing type 6 makes the first search return end, which is less than nothing, so the
        // check fails. A missing type 15 would slip through, but the single clump record asserted
        // above rules that out.
        EXPECT_LT(std::find(order.begin(), order.end(), 6u), std::find(order.begin(), order.end(), 15u));
    }
}

TEST(DisctoolDemo, TheTexturesLookLikeWhatTheyAreNamed) {
    namespace tex = demotextures;
    struct Counts {
        int reddish = 0, brownish = 0, greyish = 0, clear = 0, opaque = 0, translucent = 0, texels = 0;
    };
    // Sorts texels by colour and by alpha. The colour classes may overlap: (180, 80, 60) counts as
    // both reddish and brownish. The three alpha classes exclude each other and add up to texels.
    const auto count = [](const rwwriter::TextureDesc& t) {
        Counts c;
        for (std::size_t i = 0; i + 3 < t.pixels.size(); i += 4) {
            const int r = t.pixels[i], g = t.pixels[i + 1], b = t.pixels[i + 2], a = t.pixels[i + 3];
            c.reddish += r > g + 50 && r > b + 60;
            c.brownish += r > g && g > b && r - b > 40;
            c.greyish += std::abs(r - g) < 12 && std::abs(g - b) < 12;
            c.clear += a == 0;
            c.opaque += a == 255;
            c.translucent += a > 0 && a < 255;
            ++c.texels;
        }
        return c;
    };
    const Counts brick = count(tex::Brick("brick", 64));
    // Multiplying before dividing keeps the share exact enough in whole numbers; 6 / 10 on its own
    // would be 0.
    EXPECT_GT(brick.reddish, brick.texels * 6 / 10);
    EXPECT_GT(brick.greyish, brick.texels / 20) << "mortar between the bricks";
    const Counts planks = count(tex::Planks("planks", 64));
    EXPECT_GT(planks.brownish, planks.texels * 9 / 10);
    const Counts stone = count(tex::Stone("stone", 64));
    EXPECT_EQ(stone.greyish, stone.texels);
    const Counts glass = count(tex::Glass("glass", 32, {150, 200, 210}, 110));
    EXPECT_GT(glass.translucent, glass.texels / 2);
    EXPECT_GT(glass.opaque, 0) << "its frame";
    const Counts clouds = count(tex::Clouds("clouds", 64));
    EXPECT_GT(clouds.clear, clouds.texels / 10) << "clear sky between them";
    EXPECT_GT(clouds.translucent + clouds.opaque, clouds.texels / 10) << "and clouds between the gaps";

    const rwwriter::TextureDesc sky = tex::SkyGradient("sky", 64, {40, 80, 170}, {190, 215, 240}, {150, 160, 150});
    // The sky is a strip one texel wide and 64 high, so row y starts at byte y * 4 and its red,
    // green, blue and alpha follow.
    ASSERT_EQ(sky.pixels.size(), 64u * 4);
    EXPECT_EQ(sky.pixels[2], 170) << "the zenith at the top";
    // Red climbs from 40 at the zenith towards 190 at the horizon, so a value above 150 at row 32
    // shows the middle colour is nearly reached.
    EXPECT_GT(sky.pixels[32 * 4], 150) << "a pale horizon in the middle";
    EXPECT_EQ(sky.pixels[63 * 4 + 1], 160) << "the haze at the bottom";
    // Only the upper half is checked, since red falls again below the horizon, from 190 towards
    // 150. Equal neighbours are allowed because rounding can repeat a value.
    for (int y = 1; y < 32; ++y) EXPECT_GE(sky.pixels[y * 4], sky.pixels[(y - 1) * 4]) << "brightening to the horizon";
    // The shift binds tighter than the mask, so this reads bits 12 to 15.
    EXPECT_EQ(sky.filterAddressing >> 12 & 0xF, 3u) << "clamped in v";

    // The same every time: the disc does not change between builds.
    EXPECT_EQ(tex::Brick("a", 32).pixels, tex::Brick("b", 32).pixels);
    EXPECT_EQ(tex::Planks("planks", 64).filterAddressing & 0xFF, 4u) << "mip-linear";
}

// Two level objects of one instance id are one object to the level: the
// second takes the first's place. Every object the demo creates has its own.
TEST(DisctoolDemo, EveryLevelObjectHasAnInstanceIdOfItsOwn) {
    constexpr std::uint32_t kCreateInstance = 1796;
    constexpr std::uint32_t kCreateInstanceB = 1819;
    constexpr std::uint32_t kInstanceIdRecord = 0x40000000u;
    // Works out to 0xD800C001, the third word of a chunk header. Asking for it as well as the
    // chunk id keeps stray data that merely equals 1796 or 1819 from being taken for an object.
    constexpr std::uint32_t kVersionStamp = (0x36003u << 14) | 1u;
    std::vector<std::array<std::uint32_t, 4>> ids;
    for (const DemoLevelFile& f : BuildDemoLevel()) {
        const std::vector<std::uint8_t>& b = f.bytes;
        // Tries every byte offset instead of walking records, so objects are found however deeply
        // they are wrapped. The 16 bytes are the three header words and the persistence word.
        for (std::size_t at = 0; at + 16 <= b.size(); ++at) {
            const std::uint32_t chunk = Word(b, at);
            if ((chunk != kCreateInstance && chunk != kCreateInstanceB) || Word(b, at + 8) != kVersionStamp) continue;
            // Clamped to the file, so a size that claims too much cannot send the inner walk past
            // the end.
            const std::size_t end = std::min(b.size(), at + 12 + Word(b, at + 4));
            // The persistence word, then the packet's records.
            for (std::size_t r = at + 16; r + 8 <= end;) {
                const std::uint32_t size = Word(b, r);
                // A record's size includes its own eight header bytes. A smaller one is no record,
                // and a zero would keep the loop in place for ever.
                if (size < 8) break;
                // Eight header bytes and four id words make the 24 bytes needed.
                if (Word(b, r + 4) == kInstanceIdRecord && r + 24 <= end)
                    ids.push_back({Word(b, r + 8), Word(b, r + 12), Word(b, r + 16), Word(b, r + 20)});
                r += size;
            }
            // The loop's own increment then lands on end, so the inside of a packet is not
            // searched for further objects.
            at = end - 1;
        }
    }
    // Guards against a scan that finds nothing, which would otherwise pass as having no
    // duplicates.
    ASSERT_GT(ids.size(), 5u);
    // Sorting puts equal ids side by side, which is the only place adjacent_find looks.
    std::sort(ids.begin(), ids.end());
    const auto twice = std::adjacent_find(ids.begin(), ids.end());
    // The message reads through twice, which is valid only if a duplicate was found; gtest
    // evaluates the streamed part only when the check fails.
    EXPECT_EQ(twice, ids.end()) << "instance id " << std::hex << (*twice)[0] << "," << (*twice)[1] << ","
                                << (*twice)[2] << "," << (*twice)[3] << " is given twice";
}

TEST(DisctoolDemo, TheDiscHoldsTheSaveIconAndTheMemoryCardTextMap) {
    std::vector<DemoLevelFile> files;
    AddDemoCardFiles(files);
    const DemoLevelFile* icon = nullptr;
    const DemoLevelFile* csv = nullptr;
    for (const DemoLevelFile& f : files) {
        // These pointers reach into the vector's elements, so files must not grow while they are
        // in use.
        if (f.path == "SHELL/FEND/INSTANCE/SKY/zeb.ico") icon = &f;
        if (f.path == "SHELL/FEND/INSTANCE/SKY/MC.CSV") csv = &f;
    }
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->bytes.size(), 50824u);
    ASSERT_NE(csv, nullptr);
    // A header and 75 tagged rows (a quoted field holds a line feed of its own).
    int tagged = 0;
    for (std::size_t i = 0; i + 3 < csv->bytes.size(); ++i) {
        // A row counts only if its $MC tag opens the file or follows a line feed, so the second
        // line of a quoted field is not taken for a row.
        if ((i == 0 || csv->bytes[i - 1] == '\n') && csv->bytes[i] == '$' && csv->bytes[i + 1] == 'M' &&
            csv->bytes[i + 2] == 'C')
            ++tagged;
    }
    EXPECT_EQ(tagged, 75);
    // In our own words: no maker's product or slot name.
    const std::string text(csv->bytes.begin(), csv->bytes.end());
    for (const char* name : {"PlayStation", "(8MB)", "MEMORY CARD"})
        EXPECT_EQ(text.find(name), std::string::npos) << name;
}

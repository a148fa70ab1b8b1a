/*
 * Drives the movie player from container bytes to copied pixels and queued sound. The fixture's
 * tests build a movie in memory, write it below a temporary disc root and open it by path, then
 * step it through decode, copy and next frame. Time comes from a virtual clock that the tests
 * advance by hand, so due times can be checked to the cycle. Disc root, clock and player are
 * shared by the whole process, so the fixture sets them up before each of its tests and puts them
 * back afterwards.
 */
#include "platform/movie/movie_container.h"
#include "platform/movie/movie_kit.h"

#include "movietool/movie_writer.h"
#include "platform/disc/disc_root.h"
#include "platform/kernel/clock_source.h"
#include "platform/rwa/rwa_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class MovieKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name give each test its own folder, so test processes
        // running side by side do not share files.
        dir = fs::temp_directory_path() / ("movie_kit_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "SHELL" / "MOVIES");
        oldRoot = DiscRoot();
        DiscSetRoot(dir.string());
        ClockSourceSetMode(ClockMode::Virtual);
        MovieKitReset();
    }
    void TearDown() override {
        // The player lets go first and the old disc root comes back before the folder under it is
        // deleted.
        MovieKitReset();
        DiscSetRoot(oldRoot);
        ClockSourceReset();
        fs::remove_all(dir);
    }
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(dir / "SHELL" / "MOVIES" / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    fs::path dir;
    std::string oldRoot;
};

// Bits 0 and 1 cost the same alone; from one set bit upward, each further bit adds 4096 bytes:
// 8192, 12288, 16384.
TEST(MovieKitMemory, IopMemoryFollowsTheFlagBits) {
    EXPECT_EQ(MovieKitIopMemoryNeeded(0), 7096u);
    EXPECT_EQ(MovieKitIopMemoryNeeded(1), 8192u);
    EXPECT_EQ(MovieKitIopMemoryNeeded(2), 8192u);
    EXPECT_EQ(MovieKitIopMemoryNeeded(3), 12288u);
    EXPECT_EQ(MovieKitIopMemoryNeeded(7), 16384u);
}

TEST_F(MovieKitTest, FramesComeDueAtTheForcedRateAndTheLastWraps) {
    MovieSpec spec{32, 16, 4};
    Write("A.BIK", MakeMovie(spec));
    MovieKitForceFrameRate(30000, 1001);
    MovieKitMovie* m = MovieKitOpen("cdrom0:\\\\SHELL\\MOVIES\\A.BIK;1", 0x1000);
    ASSERT_NE(m, nullptr) << MovieKitLastError();
    MovieKitSummary s;
    MovieKitGetSummary(m, &s);
    EXPECT_EQ(s.width, 32u);
    EXPECT_EQ(s.height, 16u);
    EXPECT_EQ(s.frameCount, 4u);
    EXPECT_EQ(s.frameRateNumerator, 30000u);
    EXPECT_EQ(s.frameRateDenominator, 1001u);
    // Frame 0 is due at once, frame 1 at 1001/30000 s: just after two 60 Hz
    // frames.
    EXPECT_FALSE(MovieKitWait(m));
    MovieKitDecode(m);
    EXPECT_TRUE(MovieKitWait(m));
    ClockSourceAdvance(2 * kBusCyclesPerFrame);
    EXPECT_TRUE(MovieKitWait(m));
    // The clock already stands two 60 Hz frames on. At 147456000 Hz, 1001/30000 s is 4920115.2
    // cycles, cut to 4920115, and two frames are 4915200. That leaves 4915, and the 1 added covers
    // the lost fraction.
    ClockSourceAdvance(kBusClockHz * 1001 / 30000 - 2 * kBusCyclesPerFrame + 1);
    EXPECT_FALSE(MovieKitWait(m));
    for (int i = 0; i < 3; ++i) MovieKitNextFrame(m);
    EXPECT_EQ(MovieKitCurrentFrame(m), 3u);
    MovieKitNextFrame(m);
    EXPECT_EQ(MovieKitCurrentFrame(m), 0u);
    MovieKitClose(m);
    EXPECT_EQ(MovieKitOpenMovies(), 0);
}

TEST_F(MovieKitTest, CopiesThePictureAndReportsARepeatSkipped) {
    MovieSpec spec{8, 4, 4};
    spec.repeatEvery = 2;
    Write("R.BIK", MakeMovie(spec));
    MovieKitMovie* m = MovieKitOpen("cdrom0:\\SHELL\\MOVIES\\R.BIK;1", 0);
    ASSERT_NE(m, nullptr) << MovieKitLastError();
    std::vector<std::uint32_t> buffer(8 * 4, 0);
    MovieKitDecode(m);
    // The third argument is the row pitch in bytes: 8 pixels of 4 bytes, matching the y * 8 + x
    // lookup below.
    ASSERT_EQ(MovieKitCopyToBuffer(m, buffer.data(), 8 * 4, 4, 0, 0, 3), 0);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 8; ++x) EXPECT_EQ(buffer[y * 8 + x], MoviePixel(spec, 0, x, y));
    MovieKitNextFrame(m);
    MovieKitDecode(m);
    EXPECT_EQ(MovieKitCopyToBuffer(m, buffer.data(), 8 * 4, 4, 0, 0, 3), 0);
    MovieKitNextFrame(m);
    MovieKitDecode(m);  // frame 2 repeats frame 1
    std::vector<std::uint32_t> kept = buffer;
    // A nonzero result tells the caller that no new picture was copied; the buffer keeps what
    // frame 1 left there.
    EXPECT_NE(MovieKitCopyToBuffer(m, buffer.data(), 8 * 4, 4, 0, 0, 3), 0);
    EXPECT_EQ(buffer, kept);
    MovieKitClose(m);
}

TEST_F(MovieKitTest, ContainersThatDoNotFitFailTheOpen) {
    const std::vector<std::uint8_t> good = MakeMovie(MovieSpec{16, 8, 3, 440.0});
    struct Case {
        const char* what;
        std::size_t at;  // byte to overwrite with 0xFF.. (a u32)
        std::uint32_t value;
    };
    const Case cases[] = {
        {"width 0", 4, 0},           {"height 0", 8, 0},      {"huge count", 12, 0x40000000},
        {"count past table", 12, 1000}, {"offset past end", 24, 0x7FFFFFF0}, {"offset into table", 24, 8},
        {"rate", 16, 44100},         {"channels", 20, 3},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = good;
        // Overwrites one header or table field, lowest byte first: 1000 becomes E8 03 00 00. The
        // copy is fresh for each case, so one bad field is tried at a time.
        for (int i = 0; i < 4; ++i) bad[c.at + i] = static_cast<std::uint8_t>(c.value >> (8 * i));
        Write("BAD.BIK", bad);
        EXPECT_EQ(MovieKitOpen("SHELL\\MOVIES\\BAD.BIK", 0), nullptr) << c.what;
        EXPECT_STRNE(MovieKitLastError(), "") << c.what;
    }
    // A picture size past the file, and a truncated file.
    std::vector<std::uint8_t> cut(good.begin(), good.end() - 10);
    Write("CUT.BIK", cut);
    EXPECT_EQ(MovieKitOpen("SHELL\\MOVIES\\CUT.BIK", 0), nullptr);
    EXPECT_EQ(MovieKitOpen("SHELL\\MOVIES\\NONE.BIK", 0), nullptr);
    EXPECT_EQ(MovieKitOpenMovies(), 0);
    Write("GOOD.BIK", good);
    // The untouched bytes open, so the refusals above come from the changed fields and not from
    // the base movie.
    MovieKitMovie* m = MovieKitOpen("SHELL\\MOVIES\\GOOD.BIK", 0);
    EXPECT_NE(m, nullptr);
    MovieKitClose(m);
}

TEST_F(MovieKitTest, ItsSoundReachesTheSinkWhileTheEngineIsSuspended) {
    Write("T.BIK", MakeMovie(MovieSpec{8, 8, 2, 440.0}));
    // The sound side is started before the open; the last line shows that a start with 0 as third
    // argument is refused.
    ASSERT_TRUE(MovieKitStartIop(1, 6, 0x000A0000, 2));
    MovieKitMovie* m = MovieKitOpen("SHELL\\MOVIES\\T.BIK", 0);
    ASSERT_NE(m, nullptr);
    MovieKitSetTrackVolume(m, 0, 32768);
    MovieKitDecode(m);
    EXPECT_GT(MovieKitQueuedSound(), 1500u);
    RwaSuspend();
    const std::size_t before = MovieKitQueuedSound();
    RwaRenderFrame();
    // One rendered frame takes 800 from the queue even while suspended, which at 60 frames a
    // second makes 48000 a second.
    EXPECT_EQ(MovieKitQueuedSound(), before - 800);
    RwaResume();
    MovieKitClose(m);
    MovieKitStopIop();
    EXPECT_EQ(MovieKitQueuedSound(), 0u);
    EXPECT_FALSE(MovieKitStartIop(1, 6, 0, 2));
}

TEST(MovieContainer, RunsMustCoverThePictureExactly) {
    std::uint32_t pixels[4] = {};
    // Each run is a 16-bit count, low byte first, then the four bytes of one pixel. Here two
    // pixels of 0x04030201 are followed by two of 0x08070605. A 6-byte input fills only two of
    // four pixels, and 5 bytes cut a run in its middle.
    const std::uint8_t two[] = {2, 0, 1, 2, 3, 4, 2, 0, 5, 6, 7, 8};
    EXPECT_TRUE(MovieDecodeRuns(two, sizeof two, pixels, 4));
    EXPECT_EQ(pixels[3], 0x08070605u);
    EXPECT_FALSE(MovieDecodeRuns(two, sizeof two, pixels, 3));  // past the end
    EXPECT_FALSE(MovieDecodeRuns(two, 6, pixels, 4));            // short
    const std::uint8_t zero[] = {0, 0, 1, 2, 3, 4};
    EXPECT_FALSE(MovieDecodeRuns(zero, sizeof zero, pixels, 4));
    EXPECT_FALSE(MovieDecodeRuns(two, 5, pixels, 4));
}

}  // namespace

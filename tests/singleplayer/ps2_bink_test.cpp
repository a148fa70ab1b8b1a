/*
 * Plays small generated movies from a temporary disc through the movie player and checks its frame
 * results, placement, drawing, sound lock and clean-up. A test writes a movie, opens it, steps it
 * with Next, draws with Blit and closes it; pixels are then read from GS local memory or from the
 * framebuffer. The clock, the IOP heap, the movie kit, the audio streams and the RWA library are
 * shared state, so the fixture resets or closes them around each test.
 */
#include "singleplayer/movie/ps2_bink.h"

#include "audio/audio_stream.h"
#include "movietool/movie_writer.h"
#include "platform/disc/disc_root.h"
#include "platform/gs/framebuffer.h"
#include "platform/gs/gs_local_memory.h"
#include "platform/rw/rp_sky.h"
#include "platform/iop/iop.h"
#include "platform/kernel/clock_source.h"
#include "platform/movie/movie_kit.h"
#include "platform/rwa/rwa_library.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class PS2BinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        disc = std::make_unique<TempDisc>();
        // With the virtual clock, time moves when a test waits for a vertical blank, so frame
        // timing does not depend on the speed of the machine.
        ClockSourceSetMode(ClockMode::Virtual);
        IopHeapReset();
        MovieKitReset();
        AudioStream::ResetAll();
        GsMemClear();
        RwaOpen();
    }
    void TearDown() override {
        RwaClose();
        MovieKitReset();
        IopHeapReset();
        AudioStream::ResetAll();
        ClockSourceReset();
        // The disc goes last, after the movie kit and the streams that may still read from it have
        // been reset.
        disc.reset();
    }
    void Movie(const char* name, const MovieSpec& spec) {
        const std::vector<std::uint8_t> bytes = MakeMovie(spec);
        disc->Write(std::string("SHELL/MOVIES/") + name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }
    // NextFrame until it stops answering 2, the clock moving one frame a turn.
    static int Next(PS2Bink& b, int loop) {
        // Ten turns is the limit, so a movie that never becomes ready returns 2 and fails the
        // caller's check instead of hanging the test.
        for (int i = 0; i < 10; ++i) {
            const int r = b.NextFrame(loop);
            if (r != 2) return r;
            ClockSourceWaitVBlank();
        }
        return 2;
    }
    std::unique_ptr<TempDisc> disc;
};

TEST_F(PS2BinkTest, AMovieOfNFramesGivesNFramesThenItsEnd) {
    Movie("CREDITS.BIK", MovieSpec{16, 8, 5});
    PS2Bink b;
    ASSERT_EQ(b.Open("\\SHELL\\MOVIES\\Credits.bik", 0), 1);
    // Open turns the game's path into a disc path: the device goes in front, the letters become
    // capitals and the version suffix ";1" is added. The mixed-case name passed in shows the
    // change of case.
    EXPECT_STREQ(b.path, "cdrom0:\\\\SHELL\\MOVIES\\CREDITS.BIK;1");
    EXPECT_TRUE(DiscResolve(b.path).has_value());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Next(b, 0), 0) << i;
    // Five frames answer 0, and the sixth call answers 1 for the end and clears playing.
    EXPECT_EQ(Next(b, 0), 1);
    EXPECT_EQ(b.playing, 0);
    EXPECT_EQ(b.Close(), 1);
    EXPECT_EQ(b.valid, 0);
    EXPECT_EQ(IopHeapBlocksInUse(), 0);
    EXPECT_FALSE(MovieKitIopStarted());
}

TEST_F(PS2BinkTest, ALoopStartsOver) {
    Movie("L.BIK", MovieSpec{16, 8, 3});
    PS2Bink b;
    ASSERT_EQ(b.Open("\\SHELL\\MOVIES\\L.BIK", 0), 1);
    for (int i = 0; i < 3; ++i) Next(b, 1);
    EXPECT_EQ(b.frameCount, 3);
    // The fourth call of a three-frame movie answers 0 rather than 1, and frameCount drops from 3
    // back to 1 because the first frame has been shown again.
    EXPECT_EQ(Next(b, 1), 0);
    EXPECT_EQ(b.frameCount, 1);
    EXPECT_EQ(MovieKitCurrentFrame(b.movie), 1u);
    b.Close();
}

TEST_F(PS2BinkTest, FrameBuffersAreRoundedTo128Bytes) {
    // A frame takes four bytes a pixel: 250 * 100 * 4 is 100000, which rounds up to 782 blocks of
    // 128, or 100096. The 512 by 448 frame is already a multiple of 128 and stays as it is.
    EXPECT_EQ(PS2Bink::FrameBufferBytes(250, 100), 100096u);
    EXPECT_EQ(PS2Bink::FrameBufferBytes(512, 448), 917504u);
    // The screen is 512 by 448, so the margins are (512 - 320) / 2 = 96 and (448 - 240) / 2 = 104.
    const PS2Bink::Placement small = PS2Bink::PlaceOnScreen(320, 240);
    EXPECT_EQ(small.left, 96);
    EXPECT_EQ(small.top, 104);
    const PS2Bink::Placement big = PS2Bink::PlaceOnScreen(640, 480);
    // A frame larger than the screen would give negative margins; it is placed at 0 and cut to the
    // screen's size instead.
    EXPECT_EQ(big.left, 0);
    EXPECT_EQ(big.top, 0);
    EXPECT_EQ(big.columns, 512);
    EXPECT_EQ(big.rows, 448);
}

TEST_F(PS2BinkTest, TheWindowReclaimsOnlyTheLastBlock) {
    PS2Bink b;
    std::vector<std::uint8_t> memory(1000);
    const auto start = reinterpret_cast<std::uintptr_t>(memory.data());
    PS2Bink::SetReadAheadWindow(start, 1000);
    void* first = PS2Bink::WindowAlloc(300);
    void* second = PS2Bink::WindowAlloc(500);
    EXPECT_EQ(first, memory.data());
    EXPECT_EQ(second, memory.data() + 300);
    // The two blocks take 800 of the 1000 bytes, so 200 are left and a request for 300 fails.
    EXPECT_EQ(PS2Bink::WindowAlloc(300), nullptr);
    PS2Bink::WindowFree(first);
    // Freeing the first block moves nothing, because the second lies after it. Freeing the second
    // brings the next address back to 300, not to 0: the first block's space is not recovered by a
    // later free.
    EXPECT_EQ(PS2Bink::WindowNext(), start + 800);
    PS2Bink::WindowFree(second);
    EXPECT_EQ(PS2Bink::WindowNext(), start + 300);
    EXPECT_EQ(PS2Bink::WindowAlloc(700), memory.data() + 300);
    // No window: nothing.
    PS2Bink::SetReadAheadWindow(0, 1000);
    EXPECT_EQ(PS2Bink::WindowAlloc(1), nullptr);
}

TEST_F(PS2BinkTest, BlitCentresASmallFrameInTheHiddenBuffer) {
    const MovieSpec spec{320, 240, 2};
    Movie("S.BIK", spec);
    PS2Bink b;
    ASSERT_EQ(b.Open("\\SHELL\\MOVIES\\S.BIK", 0), 1);
    ASSERT_EQ(Next(b, 0), 0);
    b.Blit(nullptr, 0);
    EXPECT_EQ(GsMemReadPixel(0, 8, SCE_GS_PSMCT32, 96, 104), MoviePixel(spec, 0, 0, 0));
    EXPECT_EQ(GsMemReadPixel(0, 8, SCE_GS_PSMCT32, 96 + 319, 104 + 239), MoviePixel(spec, 0, 319, 239));
    // The column just left of the picture still holds the 0 that GsMemClear wrote, so the blit did
    // not spill over its edge.
    EXPECT_EQ(GsMemReadPixel(0, 8, SCE_GS_PSMCT32, 95, 104), 0u);
    b.Close();
}

// The frame goes straight to the display's buffer, past the renderer: the
// driver's DMA flush at the next flip puts it on the screen, centred.
TEST_F(PS2BinkTest, ABlittedFrameReachesTheScreenAtTheNextFlush) {
    const MovieSpec spec{320, 240, 2};
    Movie("S.BIK", spec);
    PS2Bink b;
    ASSERT_EQ(b.Open("\\SHELL\\MOVIES\\S.BIK", 0), 1);
    ASSERT_EQ(Next(b, 0), 0);
    Framebuffer& fb = GsFramebuffer();
    // A marker in the framebuffer tells the two steps apart: it survives Blit, which writes GS
    // memory, and is replaced when the DMA queue is flushed.
    fb.SetPixel(96, 104, GsRgba{1, 2, 3, 255});
    b.Blit(nullptr, 0);
    EXPECT_EQ(fb.Pixel(96, 104).r, 1) << "not before the flush";
    RpSkyFlushDmaQueue();
    const std::uint32_t want = MoviePixel(spec, 0, 0, 0);
    const GsRgba shown = fb.Pixel(96, 104);
    // The movie's pixel word holds red in the low byte, then green, then blue.
    EXPECT_EQ(shown.r, want & 0xFF);
    EXPECT_EQ(shown.g, (want >> 8) & 0xFF);
    EXPECT_EQ(shown.b, (want >> 16) & 0xFF);
    const std::uint32_t corner = MoviePixel(spec, 0, 319, 239);
    EXPECT_EQ(fb.Pixel(96 + 319, 104 + 239).g, (corner >> 8) & 0xFF);
    b.Close();
}

TEST_F(PS2BinkTest, BlitCutsALargeFrameToTheScreen) {
    const MovieSpec spec{640, 480, 2};
    Movie("B.BIK", spec);
    // The buffer is sized for the screen and not for the 640 by 480 movie, so the cut to 512 by
    // 448 must happen before the pixels are written into it.
    std::vector<std::uint8_t> screen(PS2Bink::FrameBufferBytes(512, 448));
    PS2Bink b;
    b.SetFrameBuffer(screen.data());
    ASSERT_EQ(b.Open("\\SHELL\\MOVIES\\B.BIK", 0), 1);
    ASSERT_EQ(Next(b, 0), 0);
    b.Blit(nullptr, 0);
    // The cut keeps the top left part: screen pixel (511, 447) is the movie's pixel at the same
    // place, with no centring offset.
    EXPECT_EQ(GsMemReadPixel(0, 8, SCE_GS_PSMCT32, 511, 447), MoviePixel(spec, 0, 511, 447));
    EXPECT_EQ(GsMemReadPixel(0, 8, SCE_GS_PSMCT32, 0, 0), MoviePixel(spec, 0, 0, 0));
    b.Close();
    EXPECT_EQ(b.frameBuffer, screen.data());  // a supplied buffer is not freed
}

TEST_F(PS2BinkTest, ARepeatFrameIsNotDrawn) {
    MovieSpec spec{16, 8, 4};
    spec.repeatEvery = 2;
    Movie("R.BIK", spec);
    PS2Bink b;
    ASSERT_EQ(b.Open("\\SHELL\\MOVIES\\R.BIK", 0), 1);
    const int left = (512 - 16) / 2, top = (448 - 8) / 2;
    Next(b, 0);
    b.Blit(nullptr, 0);
    Next(b, 0);
    b.Blit(nullptr, 0);
    const std::uint32_t drawn = GsMemReadPixel(0, 8, SCE_GS_PSMCT32, left, top);
    // Overwrites the drawn pixel with a marker. If the repeated frame were drawn, the marker would
    // be lost, even though the picture itself would look the same.
    GsMemWritePixel32(0, 8, left, top, 0x12345678);
    Next(b, 0);  // frame 2 repeats frame 1
    b.Blit(nullptr, 0);
    EXPECT_EQ(GsMemReadPixel(0, 8, SCE_GS_PSMCT32, left, top), 0x12345678u);
    EXPECT_EQ(drawn, MoviePixel(spec, 1, 0, 0));
    b.Close();
}

TEST_F(PS2BinkTest, LockingTheSoundAndItsRelease) {
    Movie("M.BIK", MovieSpec{16, 8, 2, 440.0});
    LogCapture log;
    PS2Bink b;
    ASSERT_EQ(b.Open("\\SHELL\\MOVIES\\M.BIK", 1), 1);
    EXPECT_TRUE(log.Contains("<<00))==PS2Bink::_ToggleAudio LOCK!"));
    EXPECT_TRUE(log.Contains("Allocated 8192 bytes of IOP memory for bink movie player"));
    // The lock reserves the movie's voice group and suspends the library, and Close must undo
    // both.
    EXPECT_TRUE(RwaVoiceGroupReserved(kRwaMovieVoiceGroup));
    EXPECT_TRUE(RwaSuspended());
    b.Close();
    EXPECT_TRUE(log.Contains("<<00))==PS2Bink::_ToggleAudio UN-LOCK!"));
    EXPECT_FALSE(RwaVoiceGroupReserved(kRwaMovieVoiceGroup));
    EXPECT_FALSE(RwaSuspended());
    EXPECT_EQ(b.audioLocked, 0);
}

TEST_F(PS2BinkTest, WithoutTheLockTheSoundIsLeftAlone) {
    Movie("M.BIK", MovieSpec{16, 8, 2});
    LogCapture log;
    PS2Bink b;
    ASSERT_EQ(b.Open("\\SHELL\\MOVIES\\M.BIK", 0), 1);
    EXPECT_FALSE(RwaSuspended());
    EXPECT_FALSE(RwaVoiceGroupReserved(kRwaMovieVoiceGroup));
    b.Close();
    EXPECT_FALSE(log.Contains("_ToggleAudio"));
}

// Each failed open leaves nothing held, and Close does not release twice.
TEST_F(PS2BinkTest, FailedOpensReleaseOnce) {
    Movie("OK.BIK", MovieSpec{16, 8, 2});
    struct Case {
        const char* what;
        const char* name;
        bool refuseIop;
    } cases[] = {{"no IOP memory", "\\SHELL\\MOVIES\\OK.BIK", true},
                 {"missing movie", "\\SHELL\\MOVIES\\NONE.BIK", false}};
    // The log is captured anew for each case, so the count of unlocks below belongs to one failed
    // open and its two closes.
    for (const Case& c : cases) {
        LogCapture log;
        // Refuses just the next IOP allocation, so the open fails although the movie is on the
        // disc.
        if (c.refuseIop) IopRefuseNextHeapAllocs(1);
        PS2Bink b;
        EXPECT_EQ(b.Open(c.name, 1), 0) << c.what;
        b.Close();
        b.Close();
        const std::string text = log.Text();
        std::size_t unlocks = 0;
        // Moving on by one character past each hit counts every "UN-LOCK" in the log. One is
        // expected: the lock taken by Open is released once, however often Close is called.
        for (std::size_t at = text.find("UN-LOCK"); at != std::string::npos; at = text.find("UN-LOCK", at + 1)) ++unlocks;
        EXPECT_EQ(unlocks, 1u) << c.what;
        EXPECT_FALSE(RwaSuspended()) << c.what;
        EXPECT_EQ(IopHeapBlocksInUse(), 0) << c.what;
        EXPECT_EQ(MovieKitOpenMovies(), 0) << c.what;
    }
    PS2Bink empty;
    EXPECT_EQ(empty.Open("", 1), 0);
    EXPECT_EQ(empty.audioLocked, 0);
}

TEST_F(PS2BinkTest, AFrameSizeOfZeroFailsTheOpen) {
    std::vector<std::uint8_t> bytes = MakeMovie(MovieSpec{16, 8, 2});
    // The header is altered in memory before the file is written, so the movie is found on the
    // disc and the open fails on its contents.
    bytes[4] = bytes[5] = bytes[6] = bytes[7] = 0;
    disc->Write("SHELL/MOVIES/Z.BIK", std::vector<unsigned char>(bytes.begin(), bytes.end()));
    PS2Bink b;
    EXPECT_EQ(b.Open("\\SHELL\\MOVIES\\Z.BIK", 1), 0);
    EXPECT_EQ(b.open, 0);
    b.Close();
    EXPECT_FALSE(RwaSuspended());
}

}  // namespace

// The demo level as the player sees it: the frames it draws are the same
// over two runs and whether its sections load inline or on the loader
// thread, and once the fade-in is over a frame shows the sky above the
// section walls.

#include "core/settings_record.h"
#include "framework/framework_clock.h"
#include "framework/level_camera.h"
#include "framework/level_load.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "game/engine_start.h"
#include "game/frame_tick.h"
#include "game/game_main.h"
#include "game/level_start.h"
#include "god/god_database.h"
#include "platform/gs/framebuffer.h"
#include "platform/kernel/clock_source.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int kFrames = 90;

std::uint64_t FrameHash(const Framebuffer& fb) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(fb.Data());
    const std::size_t n = static_cast<std::size_t>(fb.Width()) * static_cast<std::size_t>(fb.Height()) * 4;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= bytes[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

struct DemoRun {
    std::vector<std::uint64_t> hashes;  // one a frame
    int loadedAt = -1;                  // the first frame with every section in
    std::vector<GsRgba> last;           // the last frame's pixels
    bool hadCamera = false;
};

// Plays the demo level for kFrames frames as the run loop does, hashing
// the display after each.
DemoRun PlayDemo(bool inlineLoading, int frames = kFrames) {
    DemoRun run;
    TempDisc disc;
    LogCapture log;
    WriteDemoLevelFiles(disc, true);
    ClockSourceSetMode(ClockMode::Virtual);
    ClockInterruptStart();
    ProfileDefaults();
    SetCurrentLevel(1);
    LoaderSetInlineMode(inlineLoading);
    CreateStartUpSemaphores();
    EXPECT_TRUE(EngineStartup(512, 448, 32, 0x203));
    EXPECT_EQ(StartSystem(), 1);
    EXPECT_EQ(RunState & eRunRunning, static_cast<std::uint32_t>(eRunRunning)) << log.Text();
    for (int frame = 1; frame <= frames; ++frame) {
        GameFrameTick();
        LoaderPoll(false);
        run.hashes.push_back(FrameHash(GsFramebuffer()));
        if (run.loadedAt < 0 && IsSectionLoaded(1) && IsSectionLoaded(2) && IsSectionLoaded(3)) run.loadedAt = frame;
    }
    run.hadCamera = GetLevelCamera() != nullptr;
    const Framebuffer& fb = GsFramebuffer();
    run.last.assign(fb.Data(), fb.Data() + static_cast<std::ptrdiff_t>(fb.Width()) * fb.Height());
    StopSystem();
    EngineShutdown();
    DeleteStartUpSemaphores();
    ClockInterruptStop();
    LoaderSetInlineMode(false);
    PendingLoadSteps = 0;
    return run;
}

// Shares of a band of rows whose pixels pass a test.
template <typename F>
double Share(const std::vector<GsRgba>& pixels, int row0, int row1, F&& test) {
    int hits = 0;
    for (int y = row0; y < row1; ++y)
        for (int x = 0; x < Framebuffer::kWidth; ++x) hits += test(pixels[static_cast<std::size_t>(y * Framebuffer::kWidth + x)]);
    return static_cast<double>(hits) / static_cast<double>((row1 - row0) * Framebuffer::kWidth);
}

bool SkyBlue(const GsRgba& p) { return p.b > 120 && p.b > p.r + 30; }
bool Brick(const GsRgba& p) { return p.r > 70 && p.r > p.g + p.g / 2 && p.r > p.b + p.b / 2; }

}  // namespace

TEST(DemoFrames, AreTheSameOverTwoRunsAndWithInlineOrThreadedLoading) {
    const DemoRun first = PlayDemo(false);
    const DemoRun second = PlayDemo(false);
    const DemoRun inlined = PlayDemo(true);
    ASSERT_EQ(first.hashes.size(), static_cast<std::size_t>(kFrames));
    ASSERT_GT(first.loadedAt, 0) << "the sections load";
    EXPECT_EQ(first.hashes, second.hashes) << "two runs on the loader thread";
    EXPECT_EQ(first.loadedAt, second.loadedAt);
    // Inline loading has the sections in sooner; from the frame both have
    // them, the pictures are the same.
    ASSERT_GT(inlined.loadedAt, 0);
    const auto from = static_cast<std::ptrdiff_t>(std::max(first.loadedAt, inlined.loadedAt));
    ASSERT_LT(from, kFrames - 30) << "room left to compare";
    EXPECT_EQ(std::vector<std::uint64_t>(first.hashes.begin() + from, first.hashes.end()),
              std::vector<std::uint64_t>(inlined.hashes.begin() + from, inlined.hashes.end()))
        << "inline loading draws the same frames once the sections are in";
}


TEST(DemoFrames, AFrameAfterTheFadeInShowsTheSkyAboveTheWalls) {
    const DemoRun run = PlayDemo(true);
    ASSERT_EQ(run.last.size(), static_cast<std::size_t>(Framebuffer::kWidth * Framebuffer::kHeight));
    if (!run.hadCamera) GTEST_SKIP() << "the level has no camera to draw from";
    // The sky fills the top of the picture; the brick wall along the far
    // edge of the sections crosses its middle.
    EXPECT_GT(Share(run.last, 0, 60, SkyBlue), 0.8);
    EXPECT_GT(Share(run.last, 140, 260, Brick), 0.2);
    EXPECT_LT(Share(run.last, 0, 60, Brick), 0.01);
}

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
#include "game/platform_hooks.h"
#include "game/platform_settings.h"
#include "god/god_database.h"
#include "platform/gs/framebuffer.h"
#include "platform/gs/gs_display.h"
#include "platform/kernel/clock_source.h"
#include "platform/rw/rp_sky.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "render/fade.h"
#include "render/host_view.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int kFrames = 45;
// The demo's view (scripts/play's): above the middle section's near edge,
// looking over the sections and a little down.
constexpr HostView kDemoView{600, 180, -150, 0, -18};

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
    int drawnFrom = -1;                 // the first frame the renderer presented (0-based)
    std::vector<GsRgba> last;           // the last frame's pixels
    bool hadCamera = false;
    float planksMipK = -1;              // the level texture's K as loaded
};

// Plays the demo level for kFrames frames as the run loop does, hashing
// the display after each.
// fadeSeconds: when above 0, the level's fade-in is replaced by one that long.
DemoRun PlayDemo(bool inlineLoading, int frames = kFrames, float fadeSeconds = 0) {
    DemoRun run;
    TempDisc disc;
    LogCapture log;
    WriteDemoLevelFiles(disc, true);
    ClockSourceSetMode(ClockMode::Virtual);
    ClockInterruptStart();
    ProfileDefaults();
    SetCurrentLevel(1);
    LoaderSetInlineMode(inlineLoading);
    // The video mode, as the program's entry sets it.
    PlatformSettings& video = GetPlatformSettings();
    const PlatformSettings before = video;
    video.videoWidth = 512;
    video.videoHeight = 448;
    video.colourDepth = 32;
    video.videoModeFlags = 0x203;
    video.cameraRasterDepth = 32;
    CreateStartUpSemaphores();
    EXPECT_TRUE(EngineStartup(512, 448, 32, 0x203));
    SetHostView(&kDemoView);
    EXPECT_EQ(StartSystem(), 1);
    EXPECT_EQ(RunState & eRunRunning, static_cast<std::uint32_t>(eRunRunning)) << log.Text();
    bool fadeReplaced = fadeSeconds <= 0;
    // What an earlier run left on the display is not this run's.
    GsFramebuffer().Clear(GsRgba{0, 0, 0, 0});
    for (int frame = 1; frame <= frames; ++frame) {
        const unsigned presented = GsPresentedFrames();
        if (PlatformFrameBegin()) {
            GameFrameTick();
            PlatformFrameEnd();
        }
        LoaderPoll(false);
        run.hashes.push_back(FrameHash(GsFramebuffer()));
        if (run.drawnFrom < 0 && GsPresentedFrames() != presented) run.drawnFrom = frame - 1;
        // The level starts its fade-in as it starts running.
        if (!fadeReplaced && LevelRunning) {
            StartFade(0, fadeSeconds);
            fadeReplaced = true;
        }
        if (run.loadedAt < 0 && IsSectionLoaded(1) && IsSectionLoaded(2) && IsSectionLoaded(3)) run.loadedAt = frame;
    }
    run.hadCamera = GetLevelCamera() != nullptr;
    if (RwTexture* planks = RwTexDictionaryFindNamedTexture(GetLevelTexDictionary(), "planks"))
        run.planksMipK = RpSkyTextureGetMipmapK(planks);
    const Framebuffer& fb = GsFramebuffer();
    run.last.assign(fb.Data(), fb.Data() + static_cast<std::ptrdiff_t>(fb.Width()) * fb.Height());
    StopSystem();
    SetHostView(nullptr);
    EngineShutdown();
    DeleteStartUpSemaphores();
    ClockInterruptStop();
    LoaderSetInlineMode(false);
    video = before;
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
    // Inline loading gets through the staged start sooner and has its
    // sections in before it draws: counted from the first frame each drew,
    // once both have every section in, the pictures are the same.
    ASSERT_GE(first.drawnFrom, 0);
    ASSERT_GE(inlined.drawnFrom, 0);
    const int in = std::max({0, first.loadedAt - first.drawnFrom, inlined.loadedAt - inlined.drawnFrom});
    const int compared = kFrames - in - std::max(first.drawnFrom, inlined.drawnFrom);
    ASSERT_GE(compared, 15) << "room left to compare";
    const auto from = [&](const DemoRun& r) { return r.hashes.begin() + r.drawnFrom + in; };
    EXPECT_EQ(std::vector<std::uint64_t>(from(first), from(first) + compared),
              std::vector<std::uint64_t>(from(inlined), from(inlined) + compared))
        << "inline loading draws the same frames";
    EXPECT_NE(first.hashes[static_cast<std::size_t>(first.drawnFrom)], first.hashes.back()) << "the pictures move on";
}

TEST(DemoFrames, AFrameAfterTheFadeInShowsTheSkyAboveTheWalls) {
    // The level's fade-in (four seconds) replaced by a quarter-second one.
    const DemoRun run = PlayDemo(true, 40, 0.25f);
    ASSERT_EQ(run.last.size(), static_cast<std::size_t>(Framebuffer::kWidth * Framebuffer::kHeight));
    ASSERT_TRUE(run.hadCamera) << "the level has a camera to draw from";
    EXPECT_FLOAT_EQ(run.planksMipK, 1.5f) << "the mip-linear planks keep the K the disc gives them";
    // The sky fills the top of the picture; the brick wall along the far
    // edge of the sections crosses its middle.
    EXPECT_GT(Share(run.last, 0, 50, SkyBlue), 0.8);
    EXPECT_GT(Share(run.last, 70, 92, Brick), 0.6);
    EXPECT_LT(Share(run.last, 0, 50, Brick), 0.01);
}

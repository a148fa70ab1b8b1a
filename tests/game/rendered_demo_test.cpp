// The demo level from the host's view (without its player, whose eye would
// take the camera): the frames it draws are the same over two runs and
// whether its sections load inline or on the loader thread, and once the
// fade-in is over a frame shows the sky above the section walls.

#include "demo_level_session.h"

#include "core/settings_record.h"
#include "disctool/demo_level.h"
#include "framework/framework_clock.h"
#include "framework/game_clock.h"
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
#include "render/screen_effects.h"
#include "render/world_render.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace {

constexpr int kFrames = 45;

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
    std::vector<float> gameTimes;       // the game clock after each frame
    int loadedAt = -1;                  // the first frame with every section in
    int drawnFrom = -1;                 // the first frame the renderer presented (0-based)
    int blurOverAt = -1;                // the first frame drawn plain after the opening blur (0-based)
    bool blurred = false;
    std::vector<GsRgba> last;           // the last frame's pixels
    bool hadCamera = false;
    float planksMipK = -1;              // the level texture's K as loaded
    CloneDrawStats clones;              // the last frame's clone drawing
};

// Plays the demo level for kFrames frames as the run loop does, hashing
// the display after each.
// fadeSeconds: when above 0, the level's fade-in is replaced by one that long.
// view: when given, the host's view in place of the demo's.
DemoRun PlayDemo(bool inlineLoading, int frames = kFrames, float fadeSeconds = 0,
                 const DemoLevelOptions& options = {}, const HostView* view = nullptr) {
    DemoRun run;
    // The level from the host's view, which holds without a player: the
    // player's eye would take the camera once the game starts.
    DemoLevelOptions level = options;
    level.player = false;
    const DemoLevelSession session(inlineLoading, level);
    EXPECT_TRUE(session.Started()) << session.Log().Text();
    if (view) SetHostView(view);
    bool fadeReplaced = fadeSeconds <= 0;
    // What an earlier run left on the display is not this run's.
    GsFramebuffer().Clear(GsRgba{0, 0, 0, 0});
    for (int frame = 1; frame <= frames; ++frame) {
        const unsigned presented = GsPresentedFrames();
        // The load's last step shows the bar before the level runs.
        const bool running = LevelRunning != 0;
        if (PlatformFrameBegin()) {
            GameFrameTick();
            PlatformFrameEnd();
        }
        LoaderPoll(false);
        run.hashes.push_back(FrameHash(GsFramebuffer()));
        run.gameTimes.push_back(GameTime);
        if (run.drawnFrom < 0 && running && GsPresentedFrames() != presented) run.drawnFrom = frame - 1;
        // The level opens through a motion blur, which lays each frame over
        // the one before: the frames depend on their history until it ends.
        if (GetMotionBlur().amount > 0) run.blurred = true;
        if (run.blurred && run.blurOverAt < 0 && GetMotionBlur().amount == 0) run.blurOverAt = frame - 1;
        // The level starts its fade-in as it starts running.
        if (!fadeReplaced && LevelRunning) {
            StartFade(0, fadeSeconds);
            fadeReplaced = true;
        }
        if (run.loadedAt < 0 && IsSectionLoaded(1) && IsSectionLoaded(2) && IsSectionLoaded(3)) run.loadedAt = frame;
    }
    run.hadCamera = GetLevelCamera() != nullptr;
    run.clones = LastCloneDrawStats();

    if (RwTexture* planks = RwTexDictionaryFindNamedTexture(GetLevelTexDictionary(), "planks"))
        run.planksMipK = RpSkyTextureGetMipmapK(planks);
    const Framebuffer& fb = GsFramebuffer();
    run.last.assign(fb.Data(), fb.Data() + static_cast<std::ptrdiff_t>(fb.Width()) * fb.Height());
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
    // Nor do they while the opening blur still carries what came before.
    ASSERT_GE(first.blurOverAt, 0);
    ASSERT_GE(inlined.blurOverAt, 0);
    const int in = std::max({0, first.loadedAt - first.drawnFrom, inlined.loadedAt - inlined.drawnFrom,
                             first.blurOverAt - first.drawnFrom, inlined.blurOverAt - inlined.drawnFrom});
    const int compared = kFrames - in - std::max(first.drawnFrom, inlined.drawnFrom);
    ASSERT_GE(compared, 15) << "room left to compare";
    const auto from = [&](const DemoRun& r) { return r.hashes.begin() + r.drawnFrom + in; };
    EXPECT_EQ(std::vector<std::uint64_t>(from(first), from(first) + compared),
              std::vector<std::uint64_t>(from(inlined), from(inlined) + compared))
        << "inline loading draws the same frames";
    EXPECT_NE(first.hashes[static_cast<std::size_t>(first.drawnFrom)], first.hashes.back()) << "the pictures move on";
}

// A one-second fade-in makes the first frame after it measure the whole
// fade, and
// the frame pacing turns the flip wait off: under the virtual clock every
// frame is still one sixtieth, so game time, the animated water and the
// picture go on.
TEST(DemoFrames, TheLevelGoesOnAfterItsFadeInUnderTheVirtualClock) {
    constexpr int kPlayed = 110;
    const DemoRun run = PlayDemo(true, kPlayed, 1.0f);
    ASSERT_EQ(run.gameTimes.size(), static_cast<std::size_t>(kPlayed));
    std::set<std::uint64_t> pictures;
    for (int frame = 80; frame + 1 < kPlayed; ++frame) {
        const auto i = static_cast<std::size_t>(frame);
        // Game time counts sixtieths, taken from a millisecond clock.
        EXPECT_NEAR(run.gameTimes[i + 1] - run.gameTimes[i], 1.0f, 0.05f) << "frame " << frame;
        pictures.insert(run.hashes[i]);
    }
    EXPECT_GT(pictures.size(), 1u) << "the water tiles go on animating after the fade";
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

// From low behind the middle section's pane of glass, looking up through it
// at the lift above the far wall: the lift, an entity and so drawn after
// the glass, stands there behind the pane, as the smoke and the fire do,
// where the glass once kept its own depth and showed only the walls and
// the sky behind it, a dark tinted rectangle.
TEST(DemoFrames, TheLiftBehindThePaneOfGlassShowsThroughIt) {
    const HostView throughThePane{510, 30, 200, 27.15f, 42.4f};
    const DemoRun run = PlayDemo(true, 40, 0.25f, {}, &throughThePane);
    ASSERT_EQ(run.last.size(), static_cast<std::size_t>(Framebuffer::kWidth * Framebuffer::kHeight));
    int lift = 0;
    for (int y = 204; y < 244; ++y)
        for (int x = 236; x < 276; ++x) {
            const GsRgba& p = run.last[static_cast<std::size_t>(y * Framebuffer::kWidth + x)];
            lift += p.r > 130 && p.g > 120 && p.b > 100 && p.r > p.b + 15;
        }
    EXPECT_GT(lift, 1000) << "the lift's beige fills the middle of the view";
}

TEST(DemoFrames, TheShortFormTableDrawsTheSamePictureAsTheLongForm) {
    // The lit blocks as inline matrices (short form) or as prebuilt instance
    // blocks behind their spheres (long form 0x10003): the same instances.
    DemoLevelOptions shortForm;
    shortForm.visibilityVersion = 0;
    const DemoRun a = PlayDemo(true, 40, 0.25f);
    const DemoRun b = PlayDemo(true, 40, 0.25f, shortForm);
    // Per section its crates and its blocks, and the level's crates.
    EXPECT_EQ(a.clones.entries, 7);
    EXPECT_EQ(b.clones.entries, 7);
    EXPECT_EQ(a.clones.itemsDrawn + a.clones.itemsCulled, 6) << "two items of blocks per section";
    EXPECT_GT(a.clones.itemsDrawn, 0);
    EXPECT_EQ(b.clones.itemsDrawn, 0);
    // The tables differ in size, so the staged starts may differ in length:
    // frame for frame from the first drawn, the pictures are the same.
    ASSERT_GE(a.drawnFrom, 0);
    ASSERT_GE(b.drawnFrom, 0);
    const int k = 30;
    ASSERT_LT(std::max(a.drawnFrom, b.drawnFrom) + k, 40);
    EXPECT_EQ(a.hashes[static_cast<std::size_t>(a.drawnFrom + k)], b.hashes[static_cast<std::size_t>(b.drawnFrom + k)]);
}

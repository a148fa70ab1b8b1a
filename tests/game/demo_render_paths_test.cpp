// The demo level's frames are the same whichever way the fill draws them:
// spans eight or four pixels at a time or one at a time, on one thread or in
// bands on worker threads.

#include "demo_level_session.h"

#include "framework/loader_thread.h"
#include "framework/level_load.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "platform/gs/framebuffer.h"
#include "platform/gs/gs_display.h"
#include "platform/rw/rw_software_renderer.h"
#include "render/fade.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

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

// The display's hash after each of the frames, drawn with the settings,
// the level's fade-in cut to a quarter second so that most frames show it.
std::vector<std::uint64_t> PlayWith(const RwSoftwareRendererSettings& settings, int frames) {
    const RwSoftwareRendererSettings saved = RwSoftwareGetRendererSettings();
    RwSoftwareSetRendererSettings(settings);
    std::vector<std::uint64_t> hashes;
    {
        const DemoLevelSession session(true);
        EXPECT_TRUE(session.Started()) << session.Log().Text();
        GsFramebuffer().Clear(GsRgba{0, 0, 0, 0});
        bool fadeCut = false;
        for (int frame = 0; frame < frames; ++frame) {
            if (PlatformFrameBegin()) {
                GameFrameTick();
                PlatformFrameEnd();
            }
            LoaderPoll(false);
            if (!fadeCut && LevelRunning) {
                StartFade(0, 0.25f);
                fadeCut = true;
            }
            hashes.push_back(FrameHash(GsFramebuffer()));
        }
    }
    RwSoftwareSetRendererSettings(saved);
    return hashes;
}

}  // namespace

TEST(DemoRenderPaths, QuadsAndBandsDrawTheFramesOfThePixelLoop) {
    constexpr int kFrames = 40;
    RwSoftwareRendererSettings single;
    single.quadSpans = false;
    RwSoftwareRendererSettings quads;
    quads.quadSpans = true;
    RwSoftwareRendererSettings four;  // without the eight-pixel steps
    four.wideSpans = false;
    RwSoftwareRendererSettings bands;
    bands.threads = 4;
    const std::vector<std::uint64_t> a = PlayWith(single, kFrames);
    ASSERT_EQ(a.size(), static_cast<std::size_t>(kFrames));
    EXPECT_EQ(PlayWith(quads, kFrames), a) << "quads";
    EXPECT_EQ(PlayWith(four, kFrames), a) << "quads without the eight-pixel steps";
    EXPECT_EQ(PlayWith(bands, kFrames), a) << "four threads";
    EXPECT_EQ(RwSoftwareGetRendererSettings().threads, 1) << "the default comes back";
    EXPECT_NE(a[10], a.back()) << "the frames show the level, not one picture";
}

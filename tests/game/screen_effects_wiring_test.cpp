// The screen effects and ground shadows as the running game wires them: the
// script's motion blur lays the frame on screen over the next ones, its
// clip distance ramps the level camera's far plane frame by frame, and an
// entity's blob shadow is cut from the demo ground and drawn in the
// effects pass. Everything goes through the game's own start and hooks.

#include "demo_level_session.h"

#include "framework/game_clock.h"
#include "framework/level_camera.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "game/game_hooks.h"
#include "platform/gs/framebuffer.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_frame.h"
#include "render/fade.h"
#include "render/ground_shadows.h"
#include "render/render_settings.h"
#include "render/renderer_hooks.h"
#include "render/screen_effects.h"
#include "script/natives/effects/script_render_natives.h"
#include "shell/display_manager.h"
#include "shell/hud.h"
#include "world/entity/entity_services.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

void Frames(int n) {
    for (int i = 0; i < n; ++i) {
        if (PlatformFrameBegin()) {
            GameFrameTick();
            PlatformFrameEnd();
        }
        LoaderPoll(false);
    }
}

double MeanRed() {
    const Framebuffer& fb = GsFramebuffer();
    double sum = 0.0;
    for (int i = 0; i < fb.Width() * fb.Height(); ++i) sum += fb.Data()[i].r;
    return sum / (fb.Width() * fb.Height());
}

class ScreenEffectsWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallGameHooks();
        session.emplace(true);
        ASSERT_TRUE(session->Started()) << session->Log().Text();
        m_clockMode = GameClockMode;
        GameClockMode = eClockFixedStep;
        Frames(5);
        // The level's fade-in and its opening blur would cover what these
        // tests look at.
        ResetFades();
        GetRendererHooks().endMotionBlur();
    }
    void TearDown() override {
        EndMotionBlur();
        GameClockMode = m_clockMode;
        session.reset();
    }
    std::int32_t m_clockMode = 0;
    std::optional<DemoLevelSession> session;
};

TEST_F(ScreenEffectsWiringTest, TheScriptsBlurLaysTheFrameOnScreenOverTheNext) {
    ASSERT_NE(GetScriptRenderServices().startMotionBlur, nullptr);
    Frames(1);
    const double plain = MeanRed();
    // A white frame on screen, then one blurred frame at half opacity.
    GsFramebuffer().Clear(GsRgba{255, 255, 255, 255});
    GetScriptRenderServices().startMotionBlur(128, 60.0f, 30.0f);
    Frames(1);
    EXPECT_EQ(GetMotionBlur().amount, 128);
    const double blurred = MeanRed();
    EXPECT_NEAR(blurred, plain * 127.0 / 255.0 + 128.0, 6.0) << "plain " << plain;
    // Once the blur has run out the frames are plain again.
    // A level restart ends it.
    GetRendererHooks().endMotionBlur();
    Frames(1);
    EXPECT_EQ(GetMotionBlur().amount, 0);
    GsFramebuffer().Clear(GsRgba{255, 255, 255, 255});
    Frames(1);
    EXPECT_NEAR(MeanRed(), plain, 2.0);
}

TEST_F(ScreenEffectsWiringTest, AHitOnTheHudBlursTheFrames) {
    Hud* hud = DisplayManager::Get().GetHud();
    ASSERT_NE(hud, nullptr);
    // The demo's shell object: a hit blurs at 96 for 20 frames.
    EXPECT_FLOAT_EQ(hud->LevelSettings().setting98, 96.0f);
    // The hit's red flash would tint what this test looks at.
    float& flash = hud->LevelSettings().flashColour[3];
    const float peak = flash;
    flash = 0.0f;
    Frames(1);
    const double plain = MeanRed();
    const RwV3d from{0.0f, 0.0f, 1000.0f};
    hud->ShowHitIndicator(nullptr, &from);
    flash = peak;
    EXPECT_EQ(GetMotionBlur().amount, 96);
    EXPECT_FLOAT_EQ(GetMotionBlur().remaining, 20.0f);
    GsFramebuffer().Clear(GsRgba{255, 255, 255, 255});
    Frames(1);
    EXPECT_NEAR(MeanRed(), plain * 159.0 / 255.0 + 96.0, 6.0) << "plain " << plain;
    // Its fade time is its duration, so it fades from the next frame on.
    Frames(1);
    EXPECT_LT(GetMotionBlur().amount, 96);
    EXPECT_GT(GetMotionBlur().amount, 0);
}

TEST_F(ScreenEffectsWiringTest, TheClipDistanceRampsTheLevelCamerasFarPlane) {
    RenderSettings& s = GetRenderSettings();
    const float far = s.farClip;
    const float mirror = s.farClipMirror;
    // Over 2 frames of time: the fixed step's frames of 0.2 take 100 each.
    GetScriptRenderServices().rampClipDistance(far - 1000.0f, 2.0f);
    Frames(5);
    EXPECT_NEAR(s.farClip, far - 500.0f, 0.5f);
    EXPECT_NEAR(RwCameraGetFarClipPlane(GetLevelCamera()), far - 400.0f, 0.5f)
        << "the passes apply the value of the frame before";
    Frames(6);
    EXPECT_FLOAT_EQ(s.farClip, far - 1000.0f);
    EXPECT_FLOAT_EQ(s.farClipMirror, far - 1000.0f);
    s.farClip = far;
    s.farClipMirror = mirror;
}

TEST_F(ScreenEffectsWiringTest, ABlobShadowIsCutFromTheGroundAndDrawnInTheFrame) {
    ASSERT_NE(GetEntityServices().queueShadow, nullptr);
    // A point over the middle section's floor ahead of the demo's view,
    // raised by 50.
    const RwV3d position{600.0f, 50.0f, 200.0f};
    const RwV3d down{0.0f, -1.0f, 0.0f};
    const RwV3d forward{0.0f, 0.0f, 1.0f};
    GetEntityServices().queueShadow(&position, &down, &forward, 100.0f, 100.0f, 0);
    const int queued = GetShadowSlot(kCharacterShadowSlot).count;
    ASSERT_GT(queued, 0) << "the demo ground under the point gives triangles";

    RwDrawRecordClear();
    RwDrawRecordSetKinds(RwDrawRecordKindBit(rwDRAWIM3D));
    RwDrawRecordEnable(true);
    Frames(1);
    RwDrawRecordEnable(false);
    int drawn = 0;
    for (int i = 0; i < RwDrawRecordGetCount(); ++i) drawn += RwDrawRecordGet(i)->count == queued * 3;
    RwDrawRecordSetKinds(rwDRAWRECORDALLKINDS);
    RwDrawRecordClear();
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(GetShadowSlot(kCharacterShadowSlot).count, 0) << "the effects pass empties the slot";
}

}  // namespace

// Motion blur and the fog and clip ramps: the blur's hold and fall, what a
// start takes and refuses, the overlay of the frame on screen over the new
// one, and the ramps' jumps and steps.
#include "render/render_fixture.h"

#include "framework/game_clock.h"
#include "platform/gs/framebuffer.h"
#include "platform/rw/rp_sky_rasters.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_im2d.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_software_renderer.h"
#include "platform/rw/rw_texture.h"
#include "render/render_settings.h"
#include "render/screen_effects.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class ScreenEffectsTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        m_frameTime = FrameTime;
        FrameTime = 1.0f;
        ScreenEffectsInit(camera);
        m_screen.assign(GsFramebuffer().Data(), GsFramebuffer().Data() + 512 * 448);
    }
    void TearDown() override {
        ScreenEffectsInit(nullptr);
        FrameTime = m_frameTime;
        Framebuffer& fb = GsFramebuffer();
        for (int y = 0; y < fb.Height(); ++y)
            for (int x = 0; x < fb.Width(); ++x) fb.SetPixel(x, y, m_screen[y * fb.Width() + x]);
        ResetRenderSettings();
        RenderTest::TearDown();
    }

    // The blur's amount after each of n updates without a camera.
    static std::vector<int> Amounts(int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            UpdateMotionBlur(nullptr);
            out.push_back(GetMotionBlur().amount);
        }
        return out;
    }

    void FillScreen(GsRgba colour) { GsFramebuffer().Clear(colour); }
    void ClearCamera(RwRGBA colour) { RwCameraClear(camera, &colour, rwCAMERACLEARIMAGE | rwCAMERACLEARZ); }
    const RwUInt8* CameraPixel(int x, int y) {
        RwSoftwareFlush();
        const RwRaster* r = RwCameraGetRaster(camera);
        return r->pixels + y * r->stride + x * 4;
    }

    float m_frameTime = 0.0f;
    std::vector<GsRgba> m_screen;
};

TEST_F(ScreenEffectsTest, TheBlurHoldsThenFallsToZeroAndAShorterStartIsIgnored) {
    StartMotionBlur(200, 60.0f, 30.0f);
    std::vector<int> a = Amounts(61);
    // Updates 1 to 31 see 60 down to 30 frames left: held.
    for (int i = 0; i < 31; ++i) ASSERT_EQ(a[i], 200) << "update " << i + 1;
    // Then each update falls by amount / remaining, rounded down.
    int expected = 200;
    float remaining = 29.0f;
    for (int i = 31; i < 59; ++i, remaining -= 1.0f) {
        expected = static_cast<int>(std::floor(static_cast<float>(expected) - static_cast<float>(expected) / remaining));
        ASSERT_EQ(a[i], expected) << "update " << i + 1;
        ASSERT_LT(a[i], a[i - 1]);
    }
    EXPECT_EQ(a[59], 0) << "the time runs out at the 60th update";
    EXPECT_EQ(a[60], 0);
    EXPECT_EQ(GetMotionBlur().remaining, 0.0f);

    StartMotionBlur(200, 60.0f, 30.0f);
    Amounts(10);
    StartMotionBlur(90, 20.0f, 10.0f);
    EXPECT_EQ(GetMotionBlur().amount, 200) << "a shorter blur is ignored";
    EXPECT_FLOAT_EQ(GetMotionBlur().remaining, 50.0f);
    StartMotionBlur(90, 51.0f, 10.0f);
    EXPECT_EQ(GetMotionBlur().amount, 90) << "a longer one replaces it";
}

TEST_F(ScreenEffectsTest, StartsAreKeptInRangeAndBadTimesRefused) {
    struct Case {
        int amount;
        float duration, decay;
        int amountAfter;         // after the start
        float remainingAfter;    // after the start
        float remainingUpdated;  // after one update
    };
    const Case cases[] = {
        {200, 1000.0f, 30.0f, 200, 1000.0f, 299.0f},  // cut to 300 at the update
        {-5, 60.0f, 30.0f, 0, 60.0f, 59.0f},
        {400, 60.0f, 30.0f, 255, 60.0f, 59.0f},
        {200, 60.0f, 0.0f, 200, 0.0f, 0.0f},   // no decay ends it at the update
        {200, 60.0f, -1.0f, 200, 0.0f, 0.0f},
        {200, kNaN, 30.0f, 0, 0.0f, 0.0f},      // refused
        {200, kInf, 30.0f, 0, 0.0f, 0.0f},
        {200, 60.0f, kNaN, 0, 0.0f, 0.0f},
        {200, 0.0f, 30.0f, 0, 0.0f, 0.0f},      // not longer than nothing
    };
    for (const Case& c : cases) {
        EndMotionBlur();
        StartMotionBlur(c.amount, c.duration, c.decay);
        EXPECT_EQ(GetMotionBlur().amount, c.amountAfter) << c.amount << " " << c.duration << " " << c.decay;
        EXPECT_EQ(GetMotionBlur().remaining, c.remainingAfter) << c.amount << " " << c.duration << " " << c.decay;
        UpdateMotionBlur(nullptr);
        EXPECT_EQ(GetMotionBlur().remaining, c.remainingUpdated) << c.amount << " " << c.duration << " " << c.decay;
        if (c.remainingUpdated == 0.0f) {
            EXPECT_EQ(GetMotionBlur().amount, 0);
        }
    }
}

TEST_F(ScreenEffectsTest, TheOverlayLaysTheFrameOnScreenOverTheNewOne) {
    const RwIm2DVertex* quad = MotionBlurQuad();
    ASSERT_NE(quad, nullptr);
    // Corners (0, 0), (0, h), (w, h), (w, 0), over the whole display raster,
    // addressing its texel centres: (x + 0.5) / W, (y + 0.5) / H.
    EXPECT_EQ(quad[2].x, 512.0f);
    EXPECT_EQ(quad[2].y, 448.0f);
    EXPECT_EQ(quad[1].x, 0.0f);
    EXPECT_FLOAT_EQ(quad[0].u, 0.5f / 512.0f);
    EXPECT_FLOAT_EQ(quad[0].v, 0.5f / 448.0f);
    EXPECT_FLOAT_EQ(quad[1].v, 448.5f / 448.0f);
    EXPECT_FLOAT_EQ(quad[2].u, 512.5f / 512.0f);
    EXPECT_FLOAT_EQ(quad[2].v, 448.5f / 448.0f);
    EXPECT_FLOAT_EQ(quad[3].u, 512.5f / 512.0f);
    EXPECT_FLOAT_EQ(quad[3].v, 0.5f / 448.0f);
    EXPECT_FLOAT_EQ(quad[0].recipZ, 1.0f / RwCameraGetNearClipPlane(camera));

    FillScreen(GsRgba{255, 255, 255, 0});  // the screen shows no alpha: it reads as opaque
    ClearCamera(RwRGBA{0, 0, 0, 255});
    StartMotionBlur(128, 60.0f, 30.0f);
    RwDrawRecordClear();
    UpdateMotionBlur(camera);
    int overlays = 0;
    for (RwInt32 i = 0; i < RwDrawRecordGetCount(); ++i) {
        const RwDrawRecord* r = RwDrawRecordGet(i);
        overlays += r->kind == rwDRAWIM2D && r->primType == rwPRIMTYPETRILIST && r->count == 6;
    }
    EXPECT_EQ(overlays, 1);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{256, 224}, std::pair{511, 447}}) {
        EXPECT_NEAR(CameraPixel(x, y)[0], 128, 2) << x << "," << y;
        EXPECT_NEAR(CameraPixel(x, y)[2], 128, 2) << x << "," << y;
    }
    // Its states are put back as the next passes expect them.
    EXPECT_EQ(RwRenderStateValue(rwRENDERSTATETEXTURERASTER), 0u);
    EXPECT_EQ(RwRenderStateValue(rwRENDERSTATEZTESTENABLE), 1u);
    EXPECT_EQ(RwRenderStateValue(rwRENDERSTATEVERTEXALPHAENABLE), 0u);
    EXPECT_EQ(RwRenderStateValue(rwRENDERSTATETEXTUREFILTER), static_cast<std::uintptr_t>(rwFILTERNEAREST));

    // At full opacity every pixel takes its own texel of the frame on screen.
    Framebuffer& fb = GsFramebuffer();
    for (int y = 0; y < fb.Height(); ++y)
        for (int x = 0; x < fb.Width(); ++x)
            fb.SetPixel(x, y, GsRgba{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0, 255});
    EndMotionBlur();
    StartMotionBlur(255, 60.0f, 30.0f);
    UpdateMotionBlur(camera);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{100, 37}, std::pair{255, 255}, std::pair{510, 446},
                               std::pair{511, 447}}) {
        EXPECT_EQ(CameraPixel(x, y)[0], x & 255) << x << "," << y;
        EXPECT_EQ(CameraPixel(x, y)[1], y & 255) << x << "," << y;
    }

    // No blur left, or no draw raster: nothing is drawn.
    ClearCamera(RwRGBA{0, 0, 0, 255});
    EndMotionBlur();
    UpdateMotionBlur(camera);
    EXPECT_EQ(CameraPixel(256, 224)[0], 0);
    DrawMotionBlurOverlay(200);  // outside a camera update
    EXPECT_EQ(CameraPixel(256, 224)[0], 0);
}

TEST_F(ScreenEffectsTest, RampsJumpOrStepToTheirTargets) {
    RenderSettings& s = GetRenderSettings();
    s.fogDistance = 2000.0f;
    RampFogDistance(5000.0f, 0.0f);
    EXPECT_EQ(s.fogDistance, 5000.0f) << "no time: at once";
    EXPECT_EQ(GetFogRamp().remaining, 0.0f);

    s.fogDistance = 2000.0f;
    RampFogDistance(5000.0f, 60.0f);
    for (int i = 1; i < 60; ++i) {
        UpdateFogRamp();
        ASSERT_FLOAT_EQ(s.fogDistance, 2000.0f + 50.0f * i) << "frame " << i;
    }
    UpdateFogRamp();
    EXPECT_EQ(s.fogDistance, 5000.0f) << "the last frame lands on the target";
    UpdateFogRamp();
    EXPECT_EQ(s.fogDistance, 5000.0f);

    // The clip ramp moves both far-clip fields.
    s.farClip = s.farClipMirror = 20000.0f;
    RampClipDistance(10000.0f, 10.0f);
    UpdateClipRamp();
    EXPECT_FLOAT_EQ(s.farClip, 19000.0f);
    EXPECT_FLOAT_EQ(s.farClipMirror, 19000.0f);
    RampClipDistance(8000.0f, -1.0f);
    EXPECT_EQ(s.farClip, 8000.0f);
    EXPECT_EQ(s.farClipMirror, 8000.0f);

    // Targets or times that are not numbers are refused.
    for (const auto& [target, time] : {std::pair{kNaN, 10.0f}, std::pair{kInf, 0.0f}, std::pair{100.0f, kNaN}}) {
        RampFogDistance(target, time);
        RampClipDistance(target, time);
        UpdateFogRamp();
        UpdateClipRamp();
        EXPECT_EQ(s.fogDistance, 5000.0f);
        EXPECT_EQ(s.farClip, 8000.0f);
    }
}

}  // namespace

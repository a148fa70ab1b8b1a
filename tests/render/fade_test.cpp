/*
 * Checks the screen fade and the frame pacing tied to it. Tests set a callback for a direction (0
 * in, 1 out), start a fade with a length in seconds, step it with UpdateFade, then look at the
 * running flag, the opacity and the quads drawn. The callbacks write to a shared list, so their
 * order and count can be compared. Fade state, callbacks and the hidden word are global, so the
 * fixture resets them around the tests.
 */
#include "render/render_fixture.h"

#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "render/fade.h"

#include <vector>

namespace {

std::vector<std::string> g_calls;

void InDone() { g_calls.push_back("in"); }
void OutDone() { g_calls.push_back("out"); }
// Starts the fade out from inside the fade in's completion, while UpdateFade is still running. The
// new fade and its callback must survive whatever UpdateFade does after the call.
void InDoneChainsOut() {
    g_calls.push_back("in");
    SetFadeCallback(OutDone, 1);
    StartFade(1, 0.1f);
}

class FadeTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        g_calls.clear();
        SetFadeCallback(nullptr, 0);
        SetFadeCallback(nullptr, 1);
        ResetFades();
    }
    void TearDown() override {
        SetFadeCallback(nullptr, 0);
        SetFadeCallback(nullptr, 1);
        // The word is global: left at 1 it would carry over to tests of other fixtures, which do
        // not run this SetUp.
        FadeHidden = 0;
        RenderTest::TearDown();
    }
    // The fade quad's draw records of one DrawFade.
    int QuadsDrawn() {
        // Emptying the record first limits the count to this one draw; the comparison below adds 0
        // or 1 per record.
        RwDrawRecordClear();
        DrawFade(camera);
        int quads = 0;
        for (RwInt32 i = 0; i < RwDrawRecordGetCount(); ++i)
            quads += RwDrawRecordGet(i)->kind == rwDRAWIM2D && RwDrawRecordGet(i)->primType == 5;
        return quads;
    }
};

TEST_F(FadeTest, HalfASecondFiresInTheThirtyFirstUpdateAndIdlesInTheThirtySecond) {
    SetFadeCallback(InDone, 0);
    StartFade(0, 0.5f);
    // The length is kept in frames of 16.666666 ms: 500 / 16.666666 lands just above 30. With
    // steps of 1.0, an elapsed time of 30 therefore falls short and a 31st update is needed.
    EXPECT_FLOAT_EQ(GetFadeState().duration, 30.000002f);
    EXPECT_GT(GetFadeState().duration, 30.0f) << "single precision with 16.666666";
    for (int update = 1; update <= 30; ++update) {
        UpdateFade(1.0f);
        EXPECT_TRUE(g_calls.empty()) << "update " << update;
    }
    UpdateFade(1.0f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"in"})) << "update 31 reaches the duration";
    EXPECT_TRUE(FadeRunning()) << "still active in the frame it completes";
    EXPECT_FLOAT_EQ(FadeAlpha(), 0.0f);
    UpdateFade(1.0f);
    EXPECT_FALSE(FadeRunning()) << "idle in update 32";
    EXPECT_EQ(QuadsDrawn(), 0);
    for (int i = 0; i < 5; ++i) UpdateFade(1.0f);
    EXPECT_EQ(g_calls.size(), 1u) << "the callback fires once";
    // No callback is set for this second fade, so its 40 updates, more than the 31 it needs, must
    // add nothing to the list.
    StartFade(0, 0.5f);
    for (int i = 0; i < 40; ++i) UpdateFade(1.0f);
    EXPECT_EQ(g_calls.size(), 1u) << "a fired callback is cleared";
}

TEST_F(FadeTest, ADurationOfZeroEndsAtTheFirstUpdateWithoutItsCallback) {
    SetFadeCallback(InDone, 0);
    StartFade(0, 0.0f);
    UpdateFade(1.0f);
    EXPECT_FALSE(FadeRunning());
    EXPECT_EQ(QuadsDrawn(), 0);
    SetFadeCallback(OutDone, 1);
    StartFade(1, 0.0f);
    UpdateFade(1.0f);
    // A second update past the end shows that the fade out keeps holding, where the fade in above
    // went idle.
    UpdateFade(1.0f);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(FadeRunning()) << "a fade out of no length holds black";
    EXPECT_FLOAT_EQ(FadeAlpha(), 1.0f) << "full black, not a division by zero";
    EXPECT_EQ(QuadsDrawn(), 1);
}

TEST_F(FadeTest, AFadeOutReplacesARunningFadeInWhoseCallbackNeverRuns) {
    SetFadeCallback(InDone, 0);
    SetFadeCallback(OutDone, 1);
    StartFade(0, 1.0f);
    // 20 of about 60 updates, so the fade in is still under way when the fade out takes over.
    for (int i = 0; i < 20; ++i) UpdateFade(1.0f);
    StartFade(1, 1.0f);
    EXPECT_FLOAT_EQ(GetFadeState().elapsed, 0.0f);
    EXPECT_FLOAT_EQ(FadeAlpha(), 0.0f) << "a fade out starts clear";
    for (int i = 0; i < 80; ++i) UpdateFade(1.0f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"out"}));
}

TEST_F(FadeTest, AFinishedFadeOutHoldsBlackUntilTheNextStartOrReset) {
    StartFade(1, 0.1f);
    // 0.1 s is about 6 updates, so 50 run far past the end.
    for (int i = 0; i < 50; ++i) UpdateFade(1.0f);
    EXPECT_TRUE(FadeRunning());
    EXPECT_FLOAT_EQ(GetFadeState().elapsed, GetFadeState().duration) << "elapsed kept at the duration";
    EXPECT_FLOAT_EQ(FadeAlpha(), 1.0f);
    EXPECT_EQ(QuadsDrawn(), 1);
    FadeHidden = 1;
    EXPECT_EQ(QuadsDrawn(), 0) << "the network warning hides the quad";
    ResetFades();
    EXPECT_EQ(FadeHidden, 0);
    EXPECT_FALSE(FadeRunning());
    EXPECT_EQ(QuadsDrawn(), 0);

    StartFade(1, 0.1f);
    for (int i = 0; i < 50; ++i) UpdateFade(1.0f);
    FadeHidden = 1;
    StartFade(0, 1.0f);
    EXPECT_EQ(FadeHidden, 0) << "a start clears the hidden word";
    EXPECT_FLOAT_EQ(FadeAlpha(), 1.0f) << "the fade in starts black";
}

TEST_F(FadeTest, TheQuadIsBlackAtTheOpacityOverTheScreenAndLeavesTheStates) {
    StartFade(0, 1.0f);
    for (int i = 0; i < 15; ++i) UpdateFade(1.0f);
    // Known values set before the draw, so that a quad leaving its own blend or depth test behind
    // would show.
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void*>(std::uintptr_t{rwBLENDONE}));
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void*>(std::uintptr_t{1}));
    EXPECT_EQ(QuadsDrawn(), 1);
    // 15 of about 60 steps: 1 - 15/60 = 0.75.
    EXPECT_NEAR(FadeAlpha(), 0.75f, 1e-6f);
    EXPECT_EQ(RwRenderStateValue(rwRENDERSTATESRCBLEND), static_cast<std::uintptr_t>(rwBLENDONE));
    EXPECT_EQ(RwRenderStateValue(rwRENDERSTATEZTESTENABLE), 1u);
    // The quad darkened the cleared raster to a quarter of white.
    const RwRGBA white{255, 255, 255, 255};
    RwCameraClear(camera, &white, rwCAMERACLEARIMAGE);
    DrawFade(camera);
    const RwRaster* raster = RwCameraGetRaster(camera);
    // Row 224, column 256, at 4 bytes a pixel. White under 0.75 black leaves 255 * 0.25 = 63.75.
    const RwUInt8* centre = raster->pixels + 224 * raster->stride + 256 * 4;
    EXPECT_NEAR(centre[0], 64, 2) << "three quarters black over white";
    EXPECT_EQ(centre[0], centre[2]);

    // Another camera's open update makes the begin fail: no quad.
    RwCamera* other = RwCameraCreate();
    RwCameraSetRaster(other, RwCameraGetRaster(camera));
    ASSERT_NE(RwCameraBeginUpdate(other), nullptr);
    EXPECT_EQ(QuadsDrawn(), 0);
    RwCameraEndUpdate(other);
    // The raster is borrowed from the fixture's camera, so it is detached before this camera is
    // destroyed.
    RwCameraSetRaster(other, nullptr);
    RwCameraDestroy(other);
}

TEST_F(FadeTest, ACallbackMaySetTheNextOne) {
    SetFadeCallback(InDoneChainsOut, 0);
    StartFade(0, 0.1f);
    // Two fades of about 6 updates each fit well within 30.
    for (int i = 0; i < 30; ++i) UpdateFade(1.0f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"in", "out"})) << "the fade out chained in the callback keeps its own";
}

TEST_F(FadeTest, PacingFollowsTheMeanOfTenFramesAndAFadeForcesItOn) {
    // Counting on from the pacing's own clock makes the first delta one frame long. The lambda
    // holds the clock by reference, so successive batches follow on from each other.
    float clock = GetFramePacing().lastClock;
    auto frames = [&clock](float ms, int n) {
        for (int i = 0; i < n; ++i) {
            clock += ms;
            UpdateFramePacing(clock);
        }
    };
    // A fade of no length empties the ring and is over after one update, which leaves the pacing
    // free to follow the frame times.
    StartFade(0, 0.0f);
    EXPECT_EQ(GetFlipWait(), 1);
    UpdateFade(1.0f);
    ASSERT_FALSE(FadeRunning());
    for (float d : GetFramePacing().deltas) EXPECT_EQ(d, 0.0f) << "a start empties the ring";

    // Ten frames replace the whole ring, so the mean ends at the batch's own frame time. 40 ms
    // clears the flag, 20 ms sets it, and 30 ms lies between and keeps either value.
    frames(40.0f, 10);
    EXPECT_EQ(GetFlipWait(), 0) << "mean 0.04 s";
    frames(30.0f, 10);
    EXPECT_EQ(GetFlipWait(), 0) << "30 ms frames keep the flag";
    frames(20.0f, 10);
    EXPECT_EQ(GetFlipWait(), 1) << "mean 0.02 s";
    frames(30.0f, 10);
    EXPECT_EQ(GetFlipWait(), 1) << "30 ms frames keep the flag";

    frames(40.0f, 10);
    ASSERT_EQ(GetFlipWait(), 0);
    StartFade(1, 1.0f);
    const float before = GetFramePacing().lastClock;
    // Averaged, these frames would leave the flag at 0, as the 40 ms ones did.
    frames(100.0f, 10);
    EXPECT_EQ(GetFlipWait(), 1) << "forced on while fading";
    EXPECT_EQ(GetFramePacing().lastClock, before) << "the clock is not taken while fading";
    ResetFades();
}

}  // namespace

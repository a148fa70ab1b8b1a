/*
 * Triggers shake presets, steps a simulated clock and looks at what the shaker does to a camera
 * matrix and to the vibration record of port 0. Main, impact and background presets run on
 * separate channels, each with its own current preset. The clock and the vibration record are
 * globals, so the fixture resets them around each test. The last tests cover the preset table and
 * the gradient noise, which is checked by solving for its gradients from samples.
 */
#include "input/camera_shaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/math_routines.h"
#include "core/settings_record.h"
#include "game_stand_in.h"
#include "input/controller_input.h"

namespace {

class CameraShakerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProfileDefaults();
        InstallGameStandIn();
        ClearVibration();
        shaker.Reset();
        MatrixIdentity(&camera, nullptr);
        camera.pos = {1, 2, 3};
    }

    void TearDown() override {
        g_game.hasCamera = false;
        ClearVibration();
    }

    // The shaker writes its vibration into the global controller input, not into itself, so
    // resetting the shaker alone would leave an old level behind for the next check.
    static void ClearVibration() { g_controllerInput.Ports()[0].vibration = VibrationRecord{}; }
    static const VibrationRecord& Vibration() { return g_controllerInput.Port(0).vibration; }

    // One frame of the game clock and the camera's update.
    void Frame() {
        ++g_game.frameCount;
        g_game.gameTime += g_game.frameTime;
        // Update turns the matrix in place. Starting from the identity each frame keeps rotations
        // from adding up, so CameraMoved sees this frame's shake alone.
        MatrixIdentity(&camera, nullptr);
        camera.pos = {1, 2, 3};
        shaker.Update(&camera);
    }

    // The identity looks along z, so an x or y part in the at vector means the view direction has
    // tilted. A pure roll around that direction would not show here.
    bool CameraMoved() const { return std::fabs(camera.at.x) + std::fabs(camera.at.y) > 1e-7f; }

    CameraShaker shaker;
    RwMatrix camera{};
};

// Preset 10 replaces 9 without any game time passing, so the minimum interval does not hold back a
// higher preset. Preset 4 runs beside 10 because it belongs to the impact channel.
TEST_F(CameraShakerTest, HigherPresetsWinTheirChannel) {
    shaker.Trigger(9, nullptr, 1.0f);
    EXPECT_EQ(shaker.MainPreset(), 9);
    shaker.Trigger(2, nullptr, 1.0f);
    EXPECT_EQ(shaker.MainPreset(), 9);
    shaker.Trigger(10, nullptr, 1.0f);
    EXPECT_EQ(shaker.MainPreset(), 10);
    // The impact channel keeps its own order.
    shaker.Trigger(4, nullptr, 1.0f);
    EXPECT_EQ(shaker.ImpactPreset(), 4);
    EXPECT_EQ(shaker.MainPreset(), 10);
    shaker.Trigger(12, nullptr, 1.0f);  // no such preset
    EXPECT_EQ(shaker.MainPreset(), 10);
}

TEST_F(CameraShakerTest, MinimumIntervalBetweenTriggers) {
    shaker.Trigger(2, nullptr, 1.0f);
    Frame();
    const float left = shaker.MainTimeLeft();
    EXPECT_NEAR(left, 0.07f - 1.0f / 60.0f, 1e-5f);
    // Game time counts sixtieths of a second. At 2 / 60 = 0.033 s the repeated trigger is dropped
    // and the timer stays as it was; at 3.1 / 60 = 0.052 s it is accepted and the full 0.07 s
    // starts again.
    g_game.gameTime = 2.0f;  // 0.033 s after the first
    shaker.Trigger(2, nullptr, 1.0f);
    EXPECT_EQ(shaker.MainTimeLeft(), left);
    g_game.gameTime = 3.1f;  // 0.052 s
    shaker.Trigger(2, nullptr, 1.0f);
    EXPECT_FLOAT_EQ(shaker.MainTimeLeft(), 0.07f);
}

// Preset 4 has the same factor of 0.5 at 50 and at 200 units, so coming closer stops adding
// strength, while 1000 units leave 0.1. For preset 8, whose vibration is 120, the level is 0.1 x
// 0.5 x 120 x 10 = 60.
TEST_F(CameraShakerTest, ImpactStrengthFallsWithDistance) {
    const RwV3d origin{0, 0, 0};
    g_game.hasCamera = true;
    g_game.camera = origin;
    const struct {
        int preset;
        RwV3d at;
        float factor;
        int level;  // strength 0.1 x factor x vibration x 10
    } cases[] = {
        {4, {1000, 0, 0}, 0.1f, 10}, {4, {0, 50, 0}, 0.5f, 50}, {4, {0, 0, 200}, 0.5f, 50},
        {7, {1000, 0, 0}, 0.125f, 10}, {8, {0, 0, 10}, 0.5f, 60},
    };
    for (const auto& c : cases) {
        // No game time passes between the cases, so without a reset the preset still running could
        // make the shaker drop the next trigger.
        shaker.Reset();
        ClearVibration();
        shaker.Trigger(c.preset, &c.at, 0.1f);
        EXPECT_FLOAT_EQ(shaker.DistanceFactor(), c.factor) << c.preset;
        EXPECT_EQ(Vibration().level, c.level) << c.preset;
        EXPECT_EQ(Vibration().sendPending, 1);
    }
    // Absurd strengths cap the vibration instead of overflowing.
    for (float strength : {1e30f, -1e30f, std::nanf("")}) {
        // Converting 1e30 or a NaN to an integer is undefined in C++, so the limit has to apply
        // while the value is still a float.
        shaker.Reset();
        ClearVibration();
        shaker.Trigger(8, &cases[0].at, strength);
        EXPECT_GE(Vibration().level, 0);
        EXPECT_LE(Vibration().level, 255);
    }
    // Without a position (or a camera) the nearest distance counts.
    shaker.Reset();
    shaker.Trigger(5, nullptr, 1.0f);
    EXPECT_FLOAT_EQ(shaker.DistanceFactor(), 0.5f);
    g_game.hasCamera = false;
    const RwV3d far{5000, 0, 0};
    shaker.Reset();
    shaker.Trigger(5, &far, 1.0f);
    EXPECT_FLOAT_EQ(shaker.DistanceFactor(), 0.5f);
}

TEST_F(CameraShakerTest, MainPresetVibratesAndStopsItAtItsEnd) {
    shaker.Trigger(9, nullptr, 1.0f);
    EXPECT_EQ(Vibration().level, 127);
    EXPECT_EQ(Vibration().timeLeft, 3.0f);  // (int)(0.8 s x 4)
    int frames = 0;
    // The limit of 100 frames ends the loop even if the preset never runs out.
    while (shaker.MainPreset() == 9 && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_NEAR(frames, 48, 1);  // 0.8 s at 60 Hz
    // Frame does not run the controller input's own update, so the record changes only when the
    // shaker writes it. The end of the preset therefore shows as a new record with level 0 and
    // time 1.
    EXPECT_EQ(Vibration().level, 0);
    EXPECT_EQ(Vibration().timeLeft, 1.0f);
}

TEST_F(CameraShakerTest, UpdateRotatesTheCameraAndKeepsItsPosition) {
    Frame();
    EXPECT_FALSE(CameraMoved());  // idle

    shaker.Trigger(9, nullptr, 1.0f);
    bool moved = false;
    // Ten frames are 0.17 s, well inside the preset's 0.8 s. A single frame may show hardly any
    // offset, so one moved frame among the ten is enough.
    for (int i = 0; i < 10; ++i) {
        Frame();
        moved = moved || CameraMoved();
        const float d = camera.right.x * camera.right.x + camera.right.y * camera.right.y +
                        camera.right.z * camera.right.z;
        EXPECT_NEAR(d, 1.0f, 1e-5f);
        EXPECT_NEAR(camera.right.x * camera.at.x + camera.right.y * camera.at.y + camera.right.z * camera.at.z,
                    0.0f, 1e-5f);
        EXPECT_EQ(camera.pos.x, 1.0f);
        EXPECT_EQ(camera.pos.z, 3.0f);
        // The flag declares the matrix orthonormal, so the rotation has to keep unit length and
        // right angles, as checked just above.
        EXPECT_EQ(camera.flags & rwMATRIXTYPEMASK, rwMATRIXTYPEORTHONORMAL);
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(0, std::memcmp(&shaker.Output(), &camera, sizeof camera));

    // The clock still advances in Frame while the game is paused, but Update neither turns the
    // camera nor takes time off the preset.
    g_game.paused = true;
    const float before = shaker.MainTimeLeft();
    Frame();
    EXPECT_FALSE(CameraMoved());
    EXPECT_EQ(shaker.MainTimeLeft(), before);
}

TEST_F(CameraShakerTest, BackgroundShakeResumesAfterTheMainOne) {
    shaker.Trigger(1, nullptr, 0.5f);
    EXPECT_EQ(shaker.BackgroundPreset(), 1);
    EXPECT_EQ(shaker.MainPreset(), 0);
    shaker.Trigger(2, nullptr, 1.0f);
    // Ten frames are 0.17 s, longer than the 0.07 s of preset 2, so the main channel is empty
    // again afterwards.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(shaker.MainPreset(), 0);
    EXPECT_EQ(shaker.BackgroundPreset(), 1);
    // Background noise is slow; give it a second to move the camera.
    bool moved = false;
    for (int i = 0; i < 60; ++i) {
        Frame();
        moved = moved || CameraMoved();
    }
    EXPECT_TRUE(moved);
    // A main preset outranks the background trigger.
    shaker.Trigger(9, nullptr, 1.0f);
    shaker.Trigger(1, nullptr, 0.1f);
    EXPECT_EQ(shaker.BackgroundPreset(), 1);
}

TEST_F(CameraShakerTest, TheFirstTimeStepIsKept) {
    shaker.Trigger(10, nullptr, 1.0f);
    Frame();
    g_game.frameTime = 5.0f;
    Frame();
    // The second frame also costs 1 / 60 s although the frame time is now 5. Using the new step
    // would take off 4 / 60 = 0.067 s more, far outside the tolerance, which only has to absorb
    // float rounding near 1000.
    EXPECT_NEAR(shaker.MainTimeLeft(), 999.9f - 2.0f / 60.0f, 1e-3f);
}

TEST_F(CameraShakerTest, ImpactEndsAfterItsDuration) {
    shaker.Trigger(4, nullptr, 1.0f);
    int frames = 0;
    while (shaker.ImpactPreset() == 4 && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_NEAR(frames, 12, 1);  // 0.2 s at 60 Hz, give or take rounding
    EXPECT_EQ(shaker.ImpactTimeLeft(), 0.0f);
}

// Id 0 has a record too, although the channels report 0 when no preset is running.
TEST(CameraShakePresets, FoundById) {
    for (int id = 0; id <= 10; ++id) {
        ASSERT_NE(CameraShakeFindPreset(id), nullptr);
        EXPECT_EQ(CameraShakeFindPreset(id)->id, id);
    }
    EXPECT_EQ(CameraShakeFindPreset(11), nullptr);
    EXPECT_EQ(CameraShakeFindPreset(-1), nullptr);
    EXPECT_EQ(CameraShakeFindPreset(8)->vibration, 120);
}

TEST(GradientNoise, ZeroAtIntegersAndASmoothBlendBetween) {
    NoiseInit();
    // Between n and n + 1: N(f) = f·g0·(1 - s) + s·(f - 1)·g1 with the
    // smoothstep s = 3f² - 2f³. Two samples give the gradients, a third
    // checks the blend.
    auto weights = [](float f, float* w0, float* w1) {
        const float s = f * f * (3.0f - 2.0f * f);
        *w0 = f * (1.0f - s);
        *w1 = s * (f - 1.0f);
    };
    float a0, a1, b0, b1, c0, c1;
    weights(0.25f, &a0, &a1);
    weights(0.75f, &b0, &b1);
    weights(0.5f, &c0, &c1);
    float previousG1 = 0.0f;
    // Starting below zero matters because truncation toward zero would choose the wrong cell
    // there: -0.75 lies between -1 and 0, not between 0 and 1.
    for (int n = -20; n < 600; ++n) {
        const float x = static_cast<float>(n);
        EXPECT_EQ(Noise1D(x), 0.0f) << n;
        const float na = Noise1D(x + 0.25f);
        const float nb = Noise1D(x + 0.75f);
        // Cramer's rule solves the two samples for g0 and g1. The weights are about 0.211 and
        // -0.117 at 0.25, and 0.117 and -0.211 at 0.75, so det is about -0.031 and the division is
        // well defined.
        const float det = a0 * b1 - a1 * b0;
        const float g0 = (na * b1 - a1 * nb) / det;
        const float g1 = (a0 * nb - na * b0) / det;
        EXPECT_NEAR(Noise1D(x + 0.5f), c0 * g0 + c1 * g1, 1e-5f) << n;
        // Gradients come from (k - 256) / 256 for k in 0..511.
        EXPECT_GE(g0, -1.0f - 1e-4f);
        // The largest gradient is (511 - 256) / 256 = 0.996, so this bound needs no tolerance. The
        // lowest is exactly -1, which the solved value can miss by rounding.
        EXPECT_LT(g0, 1.0f);
        EXPECT_NEAR(g0 * 256.0f, std::round(g0 * 256.0f), 2e-3f) << n;
        if (n > -20) {
            // The right-hand gradient of one cell belongs to the same integer as the left-hand
            // gradient of the next, so both solutions must agree.
            EXPECT_NEAR(g0, previousG1, 1e-4f) << n;  // one table, continuous slope
        }
        previousG1 = g1;
    }
}

// The fractal reads the game's frame count through input's services.
class GradientNoiseClock : public ::testing::Test {
protected:
    void SetUp() override { InstallGameStandIn(); }
    void TearDown() override { InstallGameStandIn(); }
};

TEST_F(GradientNoiseClock, FractalFollowsTheGameClock) {
    NoiseGenerator g{-1.0f, 2, 3.0f, 0.5f};
    const float a = NoiseFractal(&g);
    EXPECT_GE(g.phase, 0.0f);  // an out-of-range phase is replaced
    EXPECT_LT(g.phase, 16384.0f);
    // The phase is in range by now and is kept, so a second call within the same frame returns the
    // same value.
    EXPECT_EQ(NoiseFractal(&g), a);
    g_game.frameCount = 7;
    const float b = NoiseFractal(&g);
    const float t = 7.0f / 60.0f;
    const float base = t * 3.0f + g.phase;
    // Two octaves are summed: the second runs at twice the frequency with half the weight, giving
    // weights of 0.5 and 0.25 in all.
    EXPECT_FLOAT_EQ(b, 0.5f * (Noise1D(base) + 0.5f * Noise1D(2.0f * base)));
}

}  // namespace

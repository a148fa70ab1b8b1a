/*
 * Checks how the game clock turns elapsed milliseconds into frame time, counted in sixtieths of a
 * second, under its normal, scaled, fixed-step and paused modes. A fake time source stands in for
 * the real one, so each test picks the exact length of every frame. The slow-motion sound is
 * attached through the framework hooks, and its state is checked along with the clock mode.
 */
#include "audio/audio_fade_states.h"
#include "framework/framework_hooks.h"
#include "framework/game_clock.h"

#include <gtest/gtest.h>

namespace {

std::uint32_t g_now = 0;
std::uint32_t Now() { return g_now; }

class GameClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameworkHooks hooks;
        hooks.slowMotionSound = AudioSlowMotion;
        SetFrameworkHooks(hooks);
        SetClockReader(Now);
        g_now = 5000;
        ClockReset();
        AudioSlowMotionState = eAudioFadeIdle;
        AudioCinematicState = eAudioFadeIdle;
        // Uses up the special first update, so tests start with a game time of 1 and later frames
        // are measured from g_now.
        GameClockUpdate();  // the first update after a reset
    }
    void TearDown() override {
        SetFrameworkHooks(FrameworkHooks{});
        SetClockReader(nullptr);
        ClockReset();
        AudioSlowMotionState = eAudioFadeIdle;
    }
    // Milliseconds times 0.06 give frames: 50 ms is 3, and 33 ms is 1.98.
    void Frame(std::uint32_t ms) {
        g_now += ms;
        GameClockUpdate();
    }
};

TEST_F(GameClockTest, TheFirstUpdateAfterAResetIsOneFrame) {
    EXPECT_FLOAT_EQ(FrameTime, 1.0f) << "whatever the time since";
    EXPECT_FLOAT_EQ(GameTime, 1.0f);
    EXPECT_EQ(FrameCount, 1u);
    Frame(50);
    EXPECT_NEAR(FrameTime, 3.0f, 1e-4f);
    EXPECT_NEAR(GameTime, 4.0f, 1e-4f);
}

TEST_F(GameClockTest, ALongFrameIsCappedAtFiveFrames) {
    Frame(100);
    EXPECT_NEAR(GameClock().rawFrameTime, 6.0f, 1e-4f);
    EXPECT_FLOAT_EQ(FrameTime, 5.0f);
    g_now = 0xFFFFFFF0u;
    GameClockUpdate();
    // The time goes from 0xFFFFFFF0 to 0x10. Unsigned subtraction still gives 0x20, and 32 ms is
    // 1.92 frames.
    Frame(0x20);  // across the 32-bit wrap: 32 ms
    EXPECT_EQ(GameClock().elapsed, 0x20u);
    EXPECT_NEAR(FrameTime, 1.92f, 1e-4f);
}

TEST_F(GameClockTest, SlowMotionScalesTheFrameTimeUntilItsTimerRunsOut) {
    SetTimeScale(0.5f, 120.0f);
    EXPECT_EQ(GameClockMode, eClockScaled);
    EXPECT_EQ(AudioSlowMotionState, eAudioFadeStart);
    float scaled = 0;
    int updates = 0;
    while (GameClockMode == eClockScaled && updates < 1000) {
        Frame(33);
        EXPECT_NEAR(FrameTime, 0.99f, 1e-3f);
        scaled += FrameTime;
        ++updates;
    }
    EXPECT_GE(scaled, 120.0f);
    EXPECT_LT(scaled, 121.0f);
    // Each update is worth 1.98 * 0.5 = 0.99 frames and the timer counts scaled time. 120 / 0.99
    // is about 121.2, so the 122nd update ends it, at a sum near 120.8.
    EXPECT_EQ(updates, 122);
    EXPECT_EQ(GameClockMode, eClockNormal);
    EXPECT_EQ(AudioSlowMotionState, eAudioFadeEnding);
    Frame(33);
    EXPECT_NEAR(FrameTime, 1.98f, 1e-3f);

    AudioSlowMotionState = eAudioFadeIdle;
    AudioCinematicState = eAudioFadeRunning;
    SetTimeScale(0.5f, 10.0f);
    EXPECT_EQ(AudioSlowMotionState, eAudioFadeIdle) << "the slow-motion sound waits while the other effect runs";
}

TEST_F(GameClockTest, TheScriptTimeScaleOfOneFifthIsAFixedStep) {
    ScriptTimeScale(0.2f, 3.0f);
    EXPECT_EQ(GameClockMode, eClockFixedStep);
    int updates = 0;
    while (GameClockMode == eClockFixedStep && updates < 2000) {
        // Alternates 0.3 and 6 frames of real time, so a step that depended on elapsed time would
        // fail the check below.
        Frame(updates % 2 ? 100 : 5);  // whatever the elapsed time
        EXPECT_FLOAT_EQ(FrameTime, 0.2f);
        ++updates;
    }
    // 180 frames of 0.2 in float arithmetic: the timer reaches 0 on the 901st.
    EXPECT_EQ(updates, 901);
    EXPECT_EQ(GameClockMode, eClockNormal);

    ScriptTimeScale(0.5f, 3.0f);
    EXPECT_EQ(GameClockMode, eClockNormal) << "any other scale selects the normal mode";
}

TEST_F(GameClockTest, ThePausedModeKeepsTheModeTimer) {
    SetTimeScale(0.5f, 10.0f);
    GameClockMode = eClockPaused;
    // Fifty updates are about 99 frames, far beyond the timer of 10, so a timer that still ran
    // would have ended by now.
    for (int i = 0; i < 50; ++i) Frame(33);
    EXPECT_EQ(GameClockMode, eClockPaused);
    EXPECT_NEAR(FrameTime, 1.98f, 1e-3f) << "the paused mode runs at the normal rate";
    EXPECT_FLOAT_EQ(GameClock().modeTimer, 10.0f);
}

}  // namespace

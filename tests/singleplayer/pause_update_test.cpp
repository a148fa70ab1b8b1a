/*
 * Drives the pause update one frame at a time with presses, a missing pad, a fade, a blocking
 * player and a menu request, and checks the paused bit, the clock mode and the paused time. The
 * update asks the player and tells the HUD and the menus through a table of services, which the
 * fixture fills with functions that count into globals. Run state, clock mode, pad and fades are
 * global too, so they are set before each test and put back after it.
 */
#include "singleplayer/pause/pause_update.h"

#include "audio/audio_stream.h"
#include "framework/game_clock.h"
#include "framework/run_state.h"
#include "input/controller_input.h"
#include "platform/kernel/clock_source.h"
#include "render/fade.h"

#include <gtest/gtest.h>

namespace {

// File scope: the services are plain functions.
bool g_blocked = false;
int g_hudPauses = 0, g_hudUnpauses = 0, g_menusClosed = 0;
bool g_pausedWhileClosing = false;

class PauseUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClockSourceSetMode(ClockMode::Virtual);
        AudioStream::ResetAll();
        RunState = eRunRunning;
        GameClockMode = eClockNormal;
        // A missing pad pauses by itself, so the other tests need one present from the start.
        PadPresent = 1;
        ResetFades();
        SinglePlayer::ResetPause();
        g_blocked = false;
        g_hudPauses = g_hudUnpauses = g_menusClosed = 0;
        auto& s = SinglePlayer::GetPauseServices();
        s.playerBlocksPause = [] { return g_blocked; };
        s.hudPause = [](bool paused) { ++(paused ? g_hudPauses : g_hudUnpauses); };
        s.closeMenus = [] {
            ++g_menusClosed;
            // Sampled during the call, this shows the order on resuming: the menus close while the
            // paused bit is still set.
            g_pausedWhileClosing = (RunState & eRunPaused) != 0;
        };
    }
    void TearDown() override {
        Press(false);
        SinglePlayer::GetPauseServices() = {};
        SinglePlayer::ResetPause();
        RunState = 0;
        GameClockMode = eClockNormal;
        PadPresent = 0;
        ResetFades();
        ClockSourceReset();
    }
    static void Press(bool down) { g_controllerInput.Ports()[0].inputs[SinglePlayer::kPauseInput].value = down ? 1.0f : 0.0f; }
    static void Frame(bool press = false) {
        Press(press);
        SinglePlayer::PauseUpdate(1.0f);
        // The input returns to 0 after the update, so no press outlasts its frame.
        Press(false);
    }
    static bool Paused() { return (RunState & eRunPaused) != 0; }
};

TEST_F(PauseUpdateTest, APressTogglesAndFollowsWithTheHudAndTheClock) {
    Frame(true);
    EXPECT_TRUE(Paused());
    EXPECT_EQ(GameClockMode, eClockPaused);
    EXPECT_EQ(g_hudPauses, 1);
    Frame();
    EXPECT_TRUE(Paused());
    Frame(true);
    EXPECT_FALSE(Paused());
    EXPECT_EQ(GameClockMode, eClockNormal);
    EXPECT_EQ(g_hudUnpauses, 1);
    EXPECT_EQ(g_menusClosed, 1);
    EXPECT_TRUE(g_pausedWhileClosing);
}

TEST_F(PauseUpdateTest, AFadeSwallowsThePress) {
    StartFade(1, 1.0f);
    Frame(true);
    EXPECT_FALSE(Paused());
    ResetFades();
    Frame(true);
    EXPECT_TRUE(Paused());
}

TEST_F(PauseUpdateTest, AnUnpluggedPadPausesButDoesNotResume) {
    PadPresent = 0;
    Frame();
    EXPECT_TRUE(Paused());
    // Only the absence of the pad continues here; it must not work like a second press and toggle
    // the pause off.
    Frame();
    EXPECT_TRUE(Paused());
}

TEST_F(PauseUpdateTest, ADeadPlayerOrCameraModeOneBlocksEverything) {
    g_blocked = true;
    Frame(true);
    EXPECT_FALSE(Paused());
    g_blocked = false;
    Frame(true);
    // The game was paused while unblocked; the block now holds back the resume request as well, so
    // it works in both directions.
    g_blocked = true;
    SinglePlayer::SetPauseRequest(1);
    Frame();
    EXPECT_TRUE(Paused());
}

TEST_F(PauseUpdateTest, TheMenusRequestResumesOnlyWhilePaused) {
    // Made while the game runs, the request must not act as a toggle and pause it.
    SinglePlayer::SetPauseRequest(1);
    Frame();
    EXPECT_FALSE(Paused());
    Frame(true);
    SinglePlayer::SetPauseRequest(1);
    Frame();
    EXPECT_FALSE(Paused());
    EXPECT_EQ(SinglePlayer::GetPauseRequest(), 0);
}

TEST_F(PauseUpdateTest, ClockModeThreeStays) {
    // Neither pausing nor resuming may overwrite mode 3, so it is checked after both presses.
    GameClockMode = 3;
    Frame(true);
    EXPECT_EQ(GameClockMode, 3);
    Frame(true);
    EXPECT_EQ(GameClockMode, 3);
}

TEST_F(PauseUpdateTest, SixtyPausedFramesAreOneSecond) {
    Frame(true);
    // The frame of the press adds nothing: with it the sum would be 61/60, about 1.017, outside
    // the tolerance.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_NEAR(SinglePlayer::PausedSeconds(), 1.0f, 1e-5f);
    Frame(true);
    // The paused time is back at 0 after one running frame.
    Frame();
    EXPECT_EQ(SinglePlayer::PausedSeconds(), 0.0f);
}

}  // namespace

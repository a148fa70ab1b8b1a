/*
 * Runs the real main loop and inspects its state from a hook called after each presented frame. A
 * test sets request flags in RunState, enters the loop through RunWith, and leaves it once the
 * quit flag is set, either by its own check or by the code under test. The virtual clock keeps the
 * frame counts repeatable.
 */
#include "framework/game_main.h"
#include "framework/game_clock.h"
#include "framework/run_state.h"
#include "platform/gs/gs_display.h"
#include "platform/kernel/clock_source.h"
#include "render/fade.h"
#include "shell/settings_record.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the run loop with a check after every presented frame.
std::function<void(unsigned)> g_onFrame;
unsigned g_firstFrame = 0;

// Blocks until the loop quits. The hook lambda captures nothing, so the check and the starting
// frame reach it through globals. Frames are numbered from 1, relative to the count at entry.
void RunWith(std::function<void(unsigned)> onFrame) {
    g_onFrame = std::move(onFrame);
    g_firstFrame = GsPresentedFrames();
    GsSetFrameHook([](unsigned frame) {
        unsigned n = frame - g_firstFrame;
        if (n > 1000) RunState |= eRunQuit;  // a broken test must still end
        g_onFrame(n);
    });
    RunLoop();
    GsSetFrameHook(nullptr);
}

struct RunLoopTest : ::testing::Test {
    void SetUp() override {
        ClockSourceSetMode(ClockMode::Virtual);
        ProfileDefaults();
        ASSERT_EQ(StartSystem(), 1);
        ASSERT_EQ(RunState, static_cast<std::uint32_t>(eRunRunning));
        PendingLoadSteps = 0;
    }
    void TearDown() override {
        StopSystem();
        PendingLoadSteps = 0;
    }
};

}  // namespace

// Frame 1 is presented with two steps pending, so the restart is held back. The check then clears
// them, and the next pass serves the restart before frame 2.
TEST_F(RunLoopTest, RestartWaitsUntilNoLoadStepIsPending) {
    RunState |= eRunLevelRestart;
    PendingLoadSteps = 2;
    RunWith([](unsigned n) {
        if (n == 1) {
            EXPECT_EQ(RestartCount, 0u) << "frames run while the restart waits";
            PendingLoadSteps = 0;
        } else if (n == 2) {
            EXPECT_EQ(RestartCount, 1u);
            EXPECT_FALSE(RunState & eRunLevelRestart);
            RunState |= eRunQuit;
        }
    });
    EXPECT_EQ(GsPresentedFrames() - g_firstFrame, 2u);
}

TEST_F(RunLoopTest, LevelEndRestartsTheSystemAndLeavesOnlyRunning) {
    RunState |= eRunLevelRestart | eRunLevelEnd | eRunNextLevelRequested;
    RunWith([](unsigned n) {
        EXPECT_EQ(RunState, static_cast<std::uint32_t>(eRunRunning)) << "both requests served in the first pass";
        RunState |= eRunQuit;
    });
}

TEST_F(RunLoopTest, SecondQuitRequestDuringTheFadeIsIgnored) {
    SetCurrentLevel(3);
    RequestQuitLevel();
    EXPECT_TRUE(FadeRunning());
    // This check never sets the quit flag; the end of the fade has to. A fade restarted at frame
    // 30 would end near frame 90 instead of 60.
    RunWith([](unsigned n) {
        if (n == 30) RequestQuitLevel();
    });
    unsigned frames = GsPresentedFrames() - g_firstFrame;
    EXPECT_EQ(frames, 60u) << "one fade of one second, not restarted by the second request";
    EXPECT_TRUE(RunState & eRunQuit);
    EXPECT_EQ(GetSettingsRecord()->levelChosen, 0) << "the level was ended";
}

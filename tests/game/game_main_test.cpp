#include "core/settings_record.h"
#include "framework/framework_clock.h"
#include "framework/game_clock.h"
#include "framework/level_end_hooks.h"
#include "framework/level_load.h"
#include "framework/module_hook_trace.h"
#include "framework/run_state.h"
#include "game/frame_tick.h"
#include "game/game_main.h"
#include "game/level_start.h"
#include "game/platform_hooks.h"
#include "god/god_database.h"
#include "platform/gs/gs_display.h"
#include "platform/kernel/clock_source.h"
#include "render/fade.h"

#include "controller_state.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Runs the run loop with a check at the start of every frame tick (the
// load stages render nothing, so frames are counted by ticks).
std::function<void(unsigned)> g_onFrame;
unsigned g_ticks = 0;

void OnHook(const char* list, const char* hook) {
    if (std::strcmp(list, kFrameTickName) != 0 || std::strcmp(hook, "GameClockUpdate") != 0) return;
    ++g_ticks;
    if (g_ticks > 1000) RunState |= eRunQuit;  // a broken test must still end
    g_onFrame(g_ticks);
}

void RunWith(std::function<void(unsigned)> onFrame) {
    g_onFrame = std::move(onFrame);
    g_ticks = 0;
    SetModuleHookObserver(OnHook);
    RunLoop();
    SetModuleHookObserver(nullptr);
}

struct RunLoopTest : ::testing::Test {
    void SetUp() override {
        ResetControllerState();
        ClockSourceSetMode(ClockMode::Virtual);
        ClockInterruptStart();
        ProfileDefaults();
        WriteDemoLevelFiles(disc, false);
        SetCurrentLevel(1);
        ASSERT_EQ(StartSystem(), 1);
        ASSERT_EQ(RunState, static_cast<std::uint32_t>(eRunRunning));
        PendingLoadSteps = 0;
        // Through the load stages, so that every later frame renders.
        for (int i = 0; i < 10 && !LoadSequencer(); ++i) {
            PlatformFrameBegin();
            GameFrameTick();
            PlatformFrameEnd();
        }
        ASSERT_TRUE(LoadSequencer());
    }
    void TearDown() override {
        ClockInterruptStop();
        StopSystem();
        PendingLoadSteps = 0;
        RunState = 0;
        ResetControllerState();
    }
    TempDisc disc;
};

}  // namespace

TEST_F(RunLoopTest, RestartWaitsUntilNoLoadStepIsPending) {
    RunState |= eRunLevelRestart;
    PendingLoadSteps = 2;
    unsigned presented = GsPresentedFrames();
    RunWith([](unsigned n) {
        if (n < 3) {
            EXPECT_EQ(RestartCount, 0u) << "frames tick while the restart waits";
            if (n == 2) PendingLoadSteps = 0;
        } else {
            EXPECT_EQ(RestartCount, 1u) << "the first pass after the steps dropped to 0";
            EXPECT_FALSE(RunState & eRunLevelRestart);
            RunState |= eRunQuit;
        }
    });
    EXPECT_EQ(g_ticks, 3u);
    EXPECT_EQ(GsPresentedFrames(), presented + 2)
        << "a frame held back by the load steps renders nothing; the restart blanks the screen with two flips";
}

TEST_F(RunLoopTest, LevelEndRestartsTheSystemAndLeavesOnlyRunning) {
    RunState |= eRunLevelRestart | eRunLevelEnd | eRunNextLevelRequested;
    RunWith([](unsigned) {
        EXPECT_EQ(RunState, static_cast<std::uint32_t>(eRunRunning)) << "both requests served in the first pass";
        EXPECT_EQ(RestartCount, 0u) << "the restart ran, then the system restarted";
        RunState |= eRunQuit;
    });
}

TEST_F(RunLoopTest, SecondQuitRequestDuringTheFadeIsIgnored) {
    // The fade is what is measured: no save is offered at the level's end.
    const LevelEndHooks saved = GetLevelEndHooks();
    LevelEndHooks noSave = saved;
    noSave.saveFlow = nullptr;
    SetLevelEndHooks(noSave);
    SetCurrentLevel(3);
    RequestQuitLevel();
    EXPECT_TRUE(FadeRunning());
    unsigned presented = GsPresentedFrames();
    RunWith([](unsigned n) {
        if (n == 30) RequestQuitLevel();
    });
    // A second on the millisecond clock, summed in float sixtieths, ends on
    // the 60th or the 61st frame by where the fade starts, and the level's
    // end shows the last picture twice more; a restarted fade would take 90.
    EXPECT_GE(GsPresentedFrames() - presented, 62u) << "one fade of one second";
    EXPECT_LE(GsPresentedFrames() - presented, 63u) << "not restarted by the second request";
    EXPECT_TRUE(RunState & eRunQuit);
    EXPECT_EQ(GetSettingsRecord()->levelChosen, 0) << "the level was ended";
    SetLevelEndHooks(saved);
}

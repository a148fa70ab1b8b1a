/*
 * Steps the game frame by frame on a virtual clock and checks which module hooks a frame reports
 * and in what order. The fixture writes a demo level to a temporary disc and starts the system;
 * Tick then runs one whole frame while the installed observer collects hook names in the shared
 * g_frame list. Tests that need a running level first call RunStages to get through the staged
 * load. Run state, pending load steps and program variants are global, so they are put back for
 * the next test.
 */
#include "support/blank_ingame_pages.h"
#include "core/settings_record.h"
#include "framework/flow_events.h"
#include "framework/framework_clock.h"
#include "framework/game_clock.h"
#include "framework/level_load.h"
#include "framework/module_hook_trace.h"
#include "framework/run_state.h"
#include "game/frame_tick.h"
#include "game/game_main.h"
#include "game/level_start.h"
#include "game/pause_update.h"
#include "game/platform_hooks.h"
#include "game/program_variants.h"
#include "god/god_database.h"
#include "input/controller_input.h"
#include "multiplayer/net_debug_console.h"
#include "platform/gs/gs_display.h"
#include "platform/kernel/clock_source.h"
#include "platform/pad/pad_device.h"
#include "render/fade.h"
#include "shell/display_manager.h"
#include "controller_state.h"
#include "support/framework_fixture.h"
#include "support/pad_script_fixture.h"
#include "ui/ingame_page_stack.h"

#include "support/framework_fixture.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;
Names g_frame;
// Keeps the hooks of the frame tick, the running frame and the reduced frame, and drops those of
// other parts, so that tests can compare whole lists and exact counts.
void Observe(const char* part, const char* hook) {
    std::string p = part;
    if (p == kFrameTickName || p == kRunningFrameName || p == kReducedFrameName) g_frame.push_back(p + ": " + hook);
}

// A DualShock 2 needs eight frames of set-up; its first read is frame 8.
constexpr std::uint32_t kFirstRead = 8;

class FrameTickTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Virtual time makes elapsed time exact: the staged start test compares it with
        // kBusCyclesPerFrame for equality.
        ClockSourceSetMode(ClockMode::Virtual);
        ClockInterruptStart();
        ProfileDefaults();
        ResetControllerState();
        g_controllerInput.Reset();
        // The level files and the level number have to be in place before StartSystem and the load
        // stages that follow it.
        WriteDemoLevelFiles(disc, false);
        SetCurrentLevel(1);
        ASSERT_EQ(StartSystem(), 1);
        PendingLoadSteps = 0;
        // Installed only after StartSystem, so hooks reported during start-up do not reach
        // g_frame.
        SetModuleHookObserver(Observe);
    }
    void TearDown() override {
        ClockInterruptStop();
        SetModuleHookObserver(nullptr);
        StopSystem();
        ResetControllerState();
        // A test that stops while paused leaves no pause for the next.
        ClearPauseClockWords();
        // The console outlives the fixture, so one left open by a test that stopped early is
        // closed here.
        if (cNetDebugConsole::get().isVisible()) cNetDebugConsole::get().toggle();
        RunState = 0;
        PendingLoadSteps = 0;
    }
    // One pass of the run loop's frame (a frame that presents nothing still
    // takes its time).
    Names Tick() {
        // The list is emptied per frame and returned by value, so a result a test has kept does
        // not change with the next Tick.
        g_frame.clear();
        PlatformFrameBegin();
        GameFrameTick();
        PlatformFrameEnd();
        return g_frame;
    }
    // The limit of 100 pad frames ends the loop should the load never finish; the hook counts
    // checked afterwards then fail instead of the test hanging.
    void RunStages() {
        while (!LoadSequencer() && PadStandInFrame() < 100) Tick();
    }
    TempDisc disc;
    // Counts names that start with the given part: rfind with position 0 can match only at the
    // very beginning, so "frame" counts "frame: MenuUpdate" but no name that merely contains the
    // word further on.
    static std::size_t Count(const Names& names, const std::string& part) {
        std::size_t n = 0;
        for (const std::string& s : names) n += s.rfind(part, 0) == 0;
        return n;
    }
};

TEST_F(FrameTickTest, TheStagedStartSendsTheFlowEventsAndRendersNothing) {
    Names log;
    Recorder system("start system", &log), game("start game", &log);
    system.LinkTo(FlowEventHandle(eFlowStartSystem));
    game.LinkTo(FlowEventHandle(eFlowStartGame));
    Names first = Tick();
    EXPECT_EQ(first, (Names{"frame: GameClockUpdate", "frame: ControllerInput::Update", "frame: MenuUpdate",
                            "frame: LoadSequencer"}))
        << "while the level loads a frame runs only the clock, input, menus and the load sequence";
    EXPECT_EQ(log, (Names{"start system"}));
    EXPECT_EQ(LevelRunning, 0);
    // The second frame sends the start game event and sets the level running, yet still runs no
    // module of the running frame.
    EXPECT_EQ(Count(Tick(), kRunningFrameName), 0u);
    EXPECT_EQ(log, (Names{"start system", "start game"}));
    EXPECT_EQ(LevelRunning, 1);
    EXPECT_TRUE(FadeRunning()) << "the level fades in";
    EXPECT_EQ(Count(Tick(), kRunningFrameName), 0u) << "nothing was rendered during the stages";
    EXPECT_EQ(LoadStageSections, 0) << "the sections wait: this level has none";
    // The stages after the load's last bar took no time: the first frame
    // that could run measures none, runs nothing and waits for the vertical
    // blank; the next one runs.
    const unsigned presented = GsPresentedFrames();
    const std::uint64_t before = ClockSourceNow();
    // The fourth frame: it measures no time, so it presents nothing, but waiting for the vertical
    // blank moves the clock on by one frame, which gives the fifth something to run on.
    EXPECT_EQ(Count(Tick(), kRunningFrameName), 0u);
    EXPECT_TRUE(GameFrameWaitedForTime());
    EXPECT_EQ(ClockSourceNow() - before, kBusCyclesPerFrame);
    EXPECT_EQ(GsPresentedFrames(), presented);
    Names running = Tick();
    EXPECT_FALSE(GameFrameWaitedForTime());
    EXPECT_EQ(GsPresentedFrames(), presented + 1);
    // Index 3 follows the clock, input and menu hooks; in the first loading frame LoadSequencer
    // stood there.
    EXPECT_EQ(running[3], "frame: PauseUpdate") << "pause handling runs once the level runs";
    // Both recorders write to the local log, so they are unlinked before it goes out of scope.
    system.UnlinkAll(FlowEventHandle(eFlowStartSystem));
    game.UnlinkAll(FlowEventHandle(eFlowStartGame));
}

TEST_F(FrameTickTest, TheRunningFrameCallsEveryModuleInItsOrder) {
    RunStages();
    Names names = Tick();
    ASSERT_EQ(Count(names, kRunningFrameName), 32u);
    // The running frame's hooks are the last 32 of the tick, after those of the frame tick itself,
    // so positions below count from the first running hook. The assertion above keeps this
    // iterator from reaching before the start of the list.
    Names running(names.end() - 32, names.end());
    auto at = [&](const std::string& hook) {
        auto it = std::find(running.begin(), running.end(), std::string(kRunningFrameName) + ": " + hook);
        return it - running.begin();
    };
    EXPECT_EQ(at("NetworkFrontEndUpdate"), 0);
    EXPECT_EQ(at("FrameworkTick"), 3);
    EXPECT_LT(at("tavitimer::Update"), at("ScriptActionQueue::Tick"));
    EXPECT_LT(at("GameEntity::ScanLists"), at("UpdateEntities"));
    EXPECT_LT(at("UpdateEntities"), at("AudioUpdate"));
    EXPECT_LT(at("AStarRequests::Tick"), at("TickAISystems"));
    EXPECT_LT(at("UpdateFade"), at("AudioPostUpdate"));
    EXPECT_EQ(at("CollisionStatsEndFrame"), 29);
    EXPECT_EQ(at("RenderFrame"), 30);
    EXPECT_EQ(at("ResetCollisionCounters"), 31);
}

// The single-player program's running frame has no network front-end
// update: neither run nor traced.
TEST_F(FrameTickTest, TheSinglePlayerFrameHasNoNetworkUpdate) {
    RunStages();
    RegisterSinglePlayerVariants();
    ApplyProgramVariants();
    const Names names = Tick();
    // The multiplayer variants come back before the first assertion, since a failed ASSERT leaves
    // the test at once and would hand the single-player frame to later tests.
    RegisterMultiPlayerVariants();
    ApplyProgramVariants();
    ASSERT_EQ(Count(names, kRunningFrameName), 31u);
    const Names running(names.end() - 31, names.end());
    EXPECT_EQ(running.front(), std::string(kRunningFrameName) + ": DisplayManager::Update");
    EXPECT_EQ(std::find(running.begin(), running.end(), std::string(kRunningFrameName) + ": NetworkFrontEndUpdate"),
              running.end());
}

TEST_F(FrameTickTest, APausedLoadRunsOnlyTheReducedFrame) {
    RunStages();
    // One pending step alone stops both the running and the reduced frame; with the pause flag
    // added, the reduced frame runs its eight hooks.
    PendingLoadSteps = 1;
    unsigned presented = GsPresentedFrames();
    Names names = Tick();
    EXPECT_EQ(Count(names, kRunningFrameName), 0u);
    EXPECT_EQ(Count(names, kReducedFrameName), 0u);
    RunState |= eRunPaused;
    names = Tick();
    EXPECT_EQ(Count(names, kReducedFrameName), 8u);
    EXPECT_EQ(names.back(), std::string(kReducedFrameName) + ": ResetCollisionCounters");
    // The count was taken before both ticks, so the two together present a single frame.
    EXPECT_EQ(GsPresentedFrames(), presented + 1);
    RunState &= ~eRunPaused;
    PendingLoadSteps = 0;
    // Pause and pending step are cleared first, so the restart flag alone is what holds the frame
    // back.
    RunState |= eRunLevelRestart;
    names = Tick();
    EXPECT_EQ(Count(names, kRunningFrameName), 0u) << "a pending restart holds the frame back";
    RunState &= ~eRunLevelRestart;
}

TEST_F(FrameTickTest, ThePauseInputTogglesOncePerReadingAndTheFrameGoesOn) {
    RunStages();
    std::uint32_t now = PadStandInFrame();
    // The press must not fall before the pad's first read: at frame 5 it is set to 10, at frame 20
    // to 22.
    std::uint32_t press = now < kFirstRead ? kFirstRead + 2 : now + 2;
    InstallPadScript(PadScriptWriter()
                         .State(press, 0, "start")
                         .State(press + 1, 0, "-")
                         .State(press + 4, 0, "r1")
                         .State(press + 6, 0, "-")
                         .State(press + 8, 0, "start")
                         .State(press + 9, 0, "-"));
    while (PadStandInFrame() <= press) Tick();
    EXPECT_EQ(PauseState, 1);
    EXPECT_TRUE(RunState & eRunPaused);
    EXPECT_EQ(GameClockMode, eClockPaused);
    ASSERT_NE(DisplayManager::Get().GetHud(), nullptr);
    EXPECT_TRUE(DisplayManager::Get().GetHud()->IsPaused());
    Names names = Tick();
    // The pad has start released again in this frame, and pausing, unlike a paused load, does not
    // switch to the reduced frame.
    EXPECT_EQ(Count(names, kRunningFrameName), 32u) << "a paused game keeps running the full frame";
    EXPECT_EQ(PauseState, 1) << "one press, one toggle";

    bool console = cNetDebugConsole::get().isVisible();
    while (PadStandInFrame() <= press + 6) Tick();
    // The script holds r1 for two frames, press + 4 and press + 5; a toggle on both would bring
    // the console back to where it was.
    EXPECT_NE(cNetDebugConsole::get().isVisible(), console) << "input 3 toggles the debug console while paused";
    if (cNetDebugConsole::get().isVisible()) cNetDebugConsole::get().toggle();

    while (PadStandInFrame() <= press + 8) Tick();
    EXPECT_EQ(PauseState, 0);
    EXPECT_FALSE(RunState & eRunPaused);
    EXPECT_EQ(GameClockMode, eClockNormal) << "the clock mode saved at the pause comes back";
    EXPECT_FALSE(DisplayManager::Get().GetHud()->IsPaused());
}

TEST_F(FrameTickTest, ThePagesPauseThroughTheRequestWordAndOverlaysHideThePauseInput) {
    RunStages();
    // The request word is followed both ways: the next frame pauses on 1 and resumes on 0, with no
    // button pressed.
    SetPauseRequest(1);
    Tick();
    EXPECT_EQ(PauseState, 1);
    EXPECT_TRUE(RunState & eRunPaused);
    SetPauseRequest(0);
    Tick();
    EXPECT_EQ(PauseState, 0);

    BlankPageStack pages;
    cIngamePageStack& stack = pages.stack;
    pages.openOverlay(0);
    std::uint32_t press = PadStandInFrame() + 1;
    InstallPadScript(PadScriptWriter().State(press, 0, "start").State(press + 1, 0, "-"));
    while (PadStandInFrame() <= press + 1) Tick();
    // The loop has run past both press and release, so the input had its chance to act; the pause
    // page has not opened either.
    EXPECT_EQ(PauseState, 0) << "an open overlay page keeps the pause input from the game";
    EXPECT_FALSE(stack.isPauseOpen());
}

}  // namespace

// The demo level's officer as the running game plays it: its script gives
// it the level's spline, obstacle avoidance and the spline mode, and its
// controller turns it, through the world's own moves, to face the spline's
// path point.

#include "test_game_start.h"

#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "game/frame_tick.h"
#include "game/game_main.h"
#include "game/platform_hooks.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"

#include "script/natives/core/script_core_natives.h"
#include "script/vm/script_cell.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class DemoOfficerTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteDemoLevelFiles(disc, true);
        ASSERT_NO_FATAL_FAILURE(StartTestEngine());
    }
    void TearDown() override {
        SetScriptPrintHook(nullptr);
        StopTestEngine();
    }
    TempDisc disc;
    LogCapture log;
};

}  // namespace

std::vector<int> g_officer;  // what the officer's script prints, from its 21 on
ObjectHandle g_officerObject = 0;

// Its yaw to the path point (in its own frame, 90 straight ahead) is -109
// as it takes the mode, facing along +z with the path behind it, and
// straight ahead two seconds on.
TEST_F(DemoOfficerTest, TheOfficerTakesTheSplineAndTurnsToItsPath) {
    g_officer.clear();
    g_officerObject = 0;
    SetScriptPrintHook([](ObjectHandle owner, bool, ScriptCell value) {
        const int v = CellToInt(value);
        if (v == 21 && !g_officerObject) g_officerObject = owner;
        if (owner == g_officerObject) g_officer.push_back(v);
    });
    ASSERT_EQ(StartSystem(), 1);
    ASSERT_EQ(RunState & eRunRunning, static_cast<std::uint32_t>(eRunRunning)) << log.Text();
    for (int frame = 0; frame < 600 && g_officer.size() < 5; ++frame) {
        PlatformFrameBegin();
        GameFrameTick();
        PlatformFrameEnd();
        LoaderPoll(false);
    }
    EXPECT_TRUE(log.Contains("soldier 'Officer': appears")) << log.Text();
    ASSERT_EQ(g_officer.size(), 5u) << log.Text();
    EXPECT_EQ(g_officer[1], 380) << "the spline's length";
    EXPECT_EQ(g_officer[2], 0) << "the mode's answer";
    EXPECT_EQ(g_officer[3], -109);
    EXPECT_NEAR(g_officer[4], 90, 1) << "turned to its path";
    StopSystem();
}

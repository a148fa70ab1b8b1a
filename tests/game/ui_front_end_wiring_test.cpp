// The front end's demo page in the running program, through the game main
// and its hooks: the demo pad script's start moves the page's focus down and
// back and selects "Play"; the page's frames move the pad script on as the
// run loop's do, so the level's part of the script meets the level where it
// did before the page.

#include "controller_state.h"

#include "core/settings_record.h"
#include "disctool/demo_level.h"
#include "disctool/demo_page_pad.h"
#include "disctool/startup_files.h"
#include "framework/run_state.h"
#include "game/game_main.h"
#include "game/iop_modules.h"
#include "game/platform_hooks.h"
#include "game/platform_settings.h"
#include "multiplayer/net_game_session.h"
#include "platform/kernel/clock_source.h"
#include "platform/pad/pad_device.h"
#include "platform/pad/pad_script.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"
#include "tnet/udp_net_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kGameFrames = 5;
int g_gameFrames = 0;
std::uint32_t g_padFrameAtLevel = 0;

// Notes the pad script's frame at the level's first frame; the game quits
// as a player would a few frames later.
void NoteTheLevelsPadFrame(unsigned) {
    if (!(RunState & eRunRunning)) return;
    if (g_gameFrames++ == 0) g_padFrameAtLevel = PadStandInFrame();
    if (g_gameFrames != kGameFrames) return;
    GetNetGameSession().disconnect();
    QuitGameCallback();
}

struct UiFrontEndWiringTest : testing::Test {
    void SetUp() override {
        ResetControllerState();
        std::string error;
        ASSERT_TRUE(WriteStartupFiles(disc.Root(), error)) << error;
        ASSERT_TRUE(WriteDemoLevel(disc.Root(), error)) << error;
        ClockSourceSetMode(ClockMode::Virtual);
        ProfileDefaults();
        SetDevicePrefix("cdrom0:");
        SetModuleDevice("cdrom0:");
        SetNetHostPort(0);
        g_gameFrames = 0;
        g_padFrameAtLevel = 0;
        PlatformSetFrameHook(NoteTheLevelsPadFrame);
    }
    void TearDown() override {
        PlatformSetFrameHook(nullptr);
        SetNetHostPort(kDefaultNetHostPort);
        ResetControllerState();
    }
    // The game main from start-up to hand-over; the pad stand-in's frame
    // at the level's first frame.
    std::uint32_t PlayWithScript(const std::string& script) {
        std::vector<PadDeviceChange> changes;
        std::string error;
        EXPECT_TRUE(PadScriptParse(script, &changes, &error)) << error;
        PadStandInSetSchedule(changes);
        EXPECT_TRUE(GameMain());
        EXPECT_GE(g_gameFrames, kGameFrames) << log.Text();
        return g_padFrameAtLevel;
    }

    TempDisc disc;
    LogCapture log;
};

TEST_F(UiFrontEndWiringTest, TheDemoPadScriptMovesThePageAndTheLevelMeetsItsStepsAfterThePage) {
    // Without input the page runs its 120 frames; what else moves the pads
    // before the level is what moved them before there was a page.
    const std::uint32_t untouched = PlayWithScript("");
    ASSERT_NE(log.Text().find("ui demo: 120 frames of DEMO.layout"), std::string::npos) << log.Text();
    EXPECT_EQ(log.Text().find("ui demo: Play selected"), std::string::npos);
    ASSERT_GE(untouched, 120u);
    const std::uint32_t beforeTheLevel = untouched - 120;

    ResetControllerState();
    g_gameFrames = 0;
    const std::size_t from = log.Text().size();
    const std::uint32_t atLevel = PlayWithScript(DemoPagePadScript());
    const std::string text = log.Text().substr(from);
    std::size_t at = 0;
    // Each move's sound is logged as its press is handled, the focus as
    // the frame updates the page.
    for (const char* line : {"ui demo: the focus moves to widget 3", "ui demo: menu sound 0",
                             "ui demo: the focus moves to widget 4", "ui demo: menu sound 0",
                             "ui demo: the focus moves to widget 3", "ui demo: menu sound 2", "ui demo: Play selected",
                             "front end: hosting a game"}) {
        at = text.find(line, at);
        ASSERT_NE(at, std::string::npos) << "in order: " << line << "\n" << text;
        ++at;
    }
    EXPECT_NE(text.find("ui demo: " + std::to_string(kDemoPageFrames) + " frames of DEMO.layout"),
              std::string::npos)
        << "the page ends at the frame that reads the select's release\n" << text;
    EXPECT_EQ(atLevel, kDemoPageFrames + beforeTheLevel)
        << "the level's part of the script, kDemoPageFrames later, meets the level where it did without the page";
}

}  // namespace

// The menus and the movie front end in the running game, through the
// game's own start and hooks: the frame renderer gives the menu engine its
// camera and draws the open page over the frame in the console font, the
// quit page's Yes leaves the level as the game's quit does, the options page
// is empty (the game has no options player), and a movie's loop ends its
// frames as the run loop does and stops when the game quits.

#include "demo_level_session.h"

#include "framework/game_clock.h"
#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "game/frame_tick.h"
#include "game/game_hooks.h"
#include "game/platform_hooks.h"
#include "god/god_text.h"
#include "platform/pad/pad_device.h"
#include "platform/rw/rw_draw_record.h"
#include "render/renderer_hooks.h"
#include "shell/display_manager.h"
#include "shell/ingame_menus.h"
#include "shell/menus.h"
#include "shell/movies.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

void Frames(int n) {
    for (int i = 0; i < n; ++i) {
        if (PlatformFrameBegin()) {
            GameFrameTick();
            PlatformFrameEnd();
        }
        LoaderPoll(false);
    }
}

int StripsInAFrame() {
    RwDrawRecordClear();
    RwDrawRecordSetKinds(RwDrawRecordKindBit(rwDRAWIM2D));
    RwDrawRecordEnable(true);
    Frames(1);
    RwDrawRecordEnable(false);
    int strips = 0;
    for (int i = 0; i < RwDrawRecordGetCount(); ++i)
        strips += RwDrawRecordGet(i)->primType == rwPRIMTYPETRISTRIP && RwDrawRecordGet(i)->count == 4;
    RwDrawRecordSetKinds(rwDRAWRECORDALLKINDS);
    RwDrawRecordClear();
    return strips;
}

class MenuWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallGameHooks();
        session.emplace(true);
        ASSERT_TRUE(session->Started()) << session->Log().Text();
        m_clockMode = GameClockMode;
        GameClockMode = eClockFixedStep;
        Frames(5);
    }
    void TearDown() override {
        MenuLevelStart();
        GameClockMode = m_clockMode;
        session.reset();
    }
    std::int32_t m_clockMode = 0;
    std::optional<DemoLevelSession> session;
};

TEST_F(MenuWiringTest, AnOpenPageIsDrawnOverTheFrameAndQuitYesLeavesTheLevel) {
    ASSERT_NE(MenuCamera(), nullptr) << "the frame renderer gave the menus its camera";
    EXPECT_EQ(MenuGetFont(), DisplayManager::Get().consoleFont());
    const int without = StripsInAFrame();
    ASSERT_EQ(MenuOpenPage(kMenuKeyQuit, nullptr), 1);
    const int with = StripsInAFrame();
    EXPECT_GE(with - without, 14) << "the box, its underline and its twelve frame strips";

    MenuPage* page = MenuStackPage(0);
    ASSERT_NE(page, nullptr);
    MenuChoice& yes = page->items[1].choices[0];
    ASSERT_NE(yes.onSelect, nullptr);
    yes.onSelect(page, &page->items[1], &yes, yes.onSelectArg);
    EXPECT_TRUE(RunState & eRunQuitRequested) << "the game's own level quit";
}

TEST_F(MenuWiringTest, TheLevelLoadsTheInGamePagesTexts) {
    for (int i = 0; i < kInGameMenuTextCount; ++i)
        EXPECT_STRNE(InGameMenuText(InGameMenuTextKey(i)), GodText::kMissing) << InGameMenuTextKey(i);
    EXPECT_STREQ(InGameMenuText("MenuGenericText_Yes"), "Yes");
}

TEST_F(MenuWiringTest, TheGameHasNoOptionsPlayerSoItsOptionsPageIsEmpty) {
    ASSERT_EQ(MenuOpenPage(kMenuKeyOptions, nullptr), 1);
    EXPECT_EQ(MenuStackPage(0)->itemCount, 0);
}

TEST_F(MenuWiringTest, AMovieLoopEndsItsFramesAndStopsWhenTheGameQuits) {
    std::uintptr_t start = 0;
    EXPECT_GT(MovieWindowBytes(&start), kMovieMemoryMinimum) << "the level's block leaves room for a movie";
    EXPECT_NE(start, 0u);
    const std::uint32_t padFrame = PadStandInFrame();
    const std::uint32_t saved = RunState;
    RunState |= eRunQuit;
    // The stub layer would play until select; the quit ends it after one frame.
    EXPECT_EQ(PlayMovie("credits.bik", nullptr, 0, 0), 1);
    EXPECT_EQ(PadStandInFrame(), padFrame + 1) << "the pad script moved on as after a frame of the run loop";
    RunState = saved;
}

}  // namespace

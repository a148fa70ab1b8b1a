// What draws over the frame as the running game wires it: the demo level's
// load fills the loading bar by the step table, the console takes its font
// from the demo disc when the HUD textures load, and a queued message is
// typed by the frame tick and drawn by the frame renderer through the
// display manager; the script's console messages are queued there.
// Everything goes through the game's own start and hooks.

#include "demo_level_session.h"

#include "framework/game_clock.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/game_hooks.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_im2d.h"
#include "render/renderer_hooks.h"
#include "script/natives/native_services.h"
#include "shell/display_manager.h"
#include "shell/text_manager.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

void Frames(int n) {
    for (int i = 0; i < n; ++i) {
        GameFrameTick();
        LoaderPoll(false);
    }
}

int GlyphBatchesInAFrame() {
    RwDrawRecordClear();
    RwDrawRecordSetKinds(RwDrawRecordKindBit(rwDRAWIM2D));
    RwDrawRecordEnable(true);
    Frames(1);
    RwDrawRecordEnable(false);
    int lists = 0;
    for (int i = 0; i < RwDrawRecordGetCount(); ++i) lists += RwDrawRecordGet(i)->primType == rwPRIMTYPETRILIST;
    RwDrawRecordSetKinds(rwDRAWRECORDALLKINDS);
    RwDrawRecordClear();
    return lists;
}

class HudWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallGameHooks();
        session.emplace(true);
        ASSERT_TRUE(session->Started()) << session->Log().Text();
        // The virtual clock stands still between these frames: the fixed
        // step gives each a frame time above 0, so the running frame runs.
        m_clockMode = GameClockMode;
        GameClockMode = eClockFixedStep;
        Frames(5);
    }
    void TearDown() override {
        GameClockMode = m_clockMode;
        session.reset();
    }
    std::int32_t m_clockMode = 0;
    std::optional<DemoLevelSession> session;
};

TEST_F(HudWiringTest, TheLoadFillsTheBarAndTheConsoleTypesAndDraws) {
    DisplayManager& dm = DisplayManager::Get();
    EXPECT_GT(dm.loadingBar(), 0.2f);  // the level's files, its sections and the HUD step
    EXPECT_LE(dm.loadingBar(), 1.0f);
    ASSERT_TRUE(dm.hudTexturesLoaded());
    ASSERT_TRUE(textmanager::Initialised());
    ASSERT_NE(textmanager::ConsoleFont(), nullptr);
    ASSERT_NE(GetRendererHooks().renderDisplayManager, nullptr);

    const int before = GlyphBatchesInAFrame();
    textmanager::AddMessage("Hold the bridge", 0, 0);
    Frames(40);
    ASSERT_NE(textmanager::Line(0), nullptr);
    EXPECT_STREQ(textmanager::Line(0)->text, "Hold the bridge");
    EXPECT_GT(GlyphBatchesInAFrame(), before);
}

TEST_F(HudWiringTest, ScriptConsoleMessagesReachTheConsole) {
    const ScriptNativeServices& natives = GetScriptNativeServices();
    ASSERT_NE(natives.addConsoleMessage, nullptr);
    natives.addConsoleMessage("Checkpoint reached", 2, 1);
    ASSERT_EQ(textmanager::QueuedCount(), 1);
    EXPECT_STREQ(textmanager::Queued(0)->text, "Checkpoint reached");
    EXPECT_EQ(textmanager::Queued(0)->level, 2);
    EXPECT_EQ(textmanager::Queued(0)->lifetime, 3000.0f);
    natives.addConsoleMessage("refused", 3, 0);  // no such level
    EXPECT_EQ(textmanager::QueuedCount(), 1);
}

}  // namespace

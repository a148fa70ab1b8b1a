// What draws over the frame as the running game wires it: the demo level's
// load fills the loading bar by the step table, the console takes its font
// from the demo disc when the HUD textures load, and a queued message is
// typed by the frame tick and drawn by the frame renderer through the
// display manager; the script's console messages are queued there; the
// level's shell objects lay out the HUD and the console, the player feeds
// the HUD and the frame draws it. Everything goes through the game's own
// start and hooks.

#include "demo_level_session.h"

#include "disctool/demo_player.h"
#include "levelobjects/level_shell.h"
#include "shell/display_level_shell.h"
#include "shell/hud.h"

#include "framework/game_clock.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "game/game_hooks.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_im2d.h"
#include "render/renderer_hooks.h"
#include "script/natives/native_services.h"
#include "shell/display_manager.h"
#include "shell/text_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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
    // A character a frame (the demo level types more slowly).
    DisplayShellSettings& shell = dm.shellSettings();
    const float delay = shell.consoleTypingDelay;
    shell.consoleTypingDelay = 0.0f;
    textmanager::AddMessage("Hold the bridge", 0, 0);
    Frames(40);
    shell.consoleTypingDelay = delay;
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

TEST_F(HudWiringTest, TheShellObjectsLayOutTheHudAndTheConsoleShowsInItsColours) {
    EXPECT_EQ(&GetLevelShell(), static_cast<LevelShell*>(&GameLevelShell()));
    DisplayManager& dm = DisplayManager::Get();
    const DisplayShellSettings& s = dm.shellSettings();
    // The demo's CShellBehaviorClass: the console at (24, 390) of 640 by 480.
    EXPECT_NEAR(s.consolePos[0], 24.0f * 512.0f / 640.0f, 1e-3f);
    EXPECT_NEAR(s.consolePos[1], 390.0f * 448.0f / 480.0f, 1e-3f);
    EXPECT_FLOAT_EQ(s.consoleTypingDelay, 0.03f);
    Hud* hud = dm.GetHud();
    ASSERT_NE(hud, nullptr);
    EXPECT_NEAR(hud->Element(kHudHealth).x, 0.14f * 512.0f, 1e-3f);
    EXPECT_NEAR(hud->Element(kHudHealth).y, 0.80f * 448.0f, 1e-3f);
    EXPECT_FLOAT_EQ(hud->Element(kHudHealthBar).width, 60.0f) << "a size the level set before the textures came";
    EXPECT_NEAR(hud->Element(69).x, 0.07f * 512.0f, 1e-3f) << "the score border";
    EXPECT_TRUE(hud->Element(69).inUse);
    EXPECT_FLOAT_EQ(hud->Element(65).alpha, 0.6f) << "fading groups start at rest";
    EXPECT_FLOAT_EQ(hud->Element(70).alpha, 0.6f) << "and their members with them";
    // Its CShellLevelBehaviorClass: resting and bright alphas.
    EXPECT_FLOAT_EQ(hud->RestingAlpha(), 0.6f);
    EXPECT_FLOAT_EQ(hud->BrightAlpha(), 1.0f);

    textmanager::AddMessage("Take the farmhouse", 0, 0);
    Frames(20);
    const ConsoleMessage* line = textmanager::Line(0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(std::string(line->text).rfind("Ta", 0), 0u) << line->text;
    ASSERT_NE(line->colour, nullptr);
    EXPECT_EQ(line->colour->alpha, 255) << "the console text is seen";
    EXPECT_EQ(line->colour->red, 0xF0);
}

TEST_F(HudWiringTest, ThePlayerFeedsTheHudAndTheFrameDrawsIt) {
    Hud* hud = DisplayManager::Get().GetHud();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->TexturesLoaded());
    EXPECT_EQ(hud->WeaponClass(), kDemoPlayerRifleType) << "the rifle's equip set the weapon class";
    EXPECT_STRNE(hud->Element(kHudAmmoText).text, "") << "and flashed its rounds";
    EXPECT_STRNE(hud->Element(kHudHealthPackText).text, "") << "the player's set-up shows its health packs";
    EXPECT_GE(hud->Health(), 0.0f) << "the frame reads the player's health";

    RwDrawRecordClear();
    RwDrawRecordSetKinds(RwDrawRecordKindBit(rwDRAWIM2D));
    RwDrawRecordEnable(true);
    Frames(1);
    RwDrawRecordEnable(false);
    bool frame = false, crosshair = false, border = false;
    for (int i = 0; i < RwDrawRecordGetCount(); ++i) {
        const RwDrawRecord* r = RwDrawRecordGet(i);
        if (r->primType != rwPRIMTYPETRISTRIP) continue;
        frame = frame || r->object == hud->Element(5).raster;
        crosshair = crosshair || r->object == hud->Element(91).raster;
        border = border || r->object == hud->Element(69).raster;
    }
    RwDrawRecordSetKinds(rwDRAWRECORDALLKINDS);
    RwDrawRecordClear();
    EXPECT_TRUE(frame) << "the health frame";
    EXPECT_TRUE(crosshair);
    EXPECT_TRUE(border) << "a textured group draws its quad";
}

}  // namespace

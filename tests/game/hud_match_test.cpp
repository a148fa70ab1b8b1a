// The HUD's match displays and compass in the running demo: a hosted match
// feeds the score frame and the round timer through the view the game
// installs, and the compass card turns with the player's camera.

#include "demo_level_session.h"
#include "running_demo.h"

#include "disctool/demo_ingame_choice_pages.h"
#include "disctool/demo_layout_page.h"
#include "core/host_log.h"
#include "core/loc_text.h"
#include "framework/camera_setup.h"
#include "game/network_front_end_hooks.h"
#include "game/pause_update.h"
#include "levelobjects/level/level_shell.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/placeholder_net_game.h"
#include "platform/pad/pad_device.h"
#include "platform/pad/pad_script.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "shell/display_manager.h"
#include "shell/hud.h"
#include "shell/hud_match_view.h"
#include "shell/ingame_menus.h"
#include "shell/menus.h"
#include "support/pad_script_fixture.h"
#include "ui/ingame/cancel_warning_screen.h"
#include "ui/ingame/legends_page.h"
#include "ui/ingame/pause_menu_page.h"
#include "ui/ingame_page_stack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

constexpr int kScoreBorder = 69, kOwnScore = 70, kTeamFrames = 71, kTimer = 66, kCard = 31, kSpectator = 85,
              kPrompt = 88;

// The demo hosted as a deathmatch of five minutes a round, as the
// create-session page's choices would make it.
class HudMatchDemoTest : public testing::Test {
protected:
    void SetUp() override {
        s_game = &m_game;
        m_level.emplace(true, DemoLevelOptions{}, nullptr, &Host);
        ASSERT_TRUE(m_level->Started()) << m_level->Log().Text();
    }
    static void Host() {
        s_game->startHosting();
        s_game->setPlayers(0b1, 0);
        cNetGameSession& session = GetNetGameSession();
        session.useNetGame(s_game, true);
        session.setConnectionCheck(false);
        session.menuSettings().gameType = eGameDeathmatch;
        session.menuSettings().timeLimit = 300.0f;
        session.setGameType(eGameDeathmatch);
        GetNetGameFlow().installSettings(session.menuSettings());
    }
    void TearDown() override {
        m_level.reset();
        cNetGameSession& session = GetNetGameSession();
        session.useNetGame(nullptr);
        session.setConnectionCheck(true);
        session.menuSettings().gameType = eGameDeathmatch;
        session.menuSettings().timeLimit = 0.0f;
        GetNetGameFlow().installSettings(session.menuSettings());
        session.setGameType(eGameDeathmatch);
        GetLevelShell().SetHudMode(0);
        HostLogSetWatcher(nullptr);
        PadStandInSetSchedule({});
    }
    struct FrameStep : RunningDemo {
        using RunningDemo::Frames;
    };

    static inline cPlaceholderNetGame* s_game = nullptr;
    cPlaceholderNetGame m_game;
    std::optional<DemoLevelSession> m_level;
};

}  // namespace

TEST_F(HudMatchDemoTest, TheHostedMatchShowsItsTimerAndScoreAndTheCompassFollowsTheCamera) {
    ASSERT_NE(GetHudMatchView(), nullptr) << "the game installs the HUD's view of the match";
    FrameStep::Frames(180);
    ASSERT_TRUE(GetNetGameSession().isConnected());
    Hud* hud = DisplayManager::Get().GetHud();
    ASSERT_NE(hud, nullptr);
    // Until a spawn the host's player looks on: the spectator's group
    // shows, the player's frames do not; the running round hides the
    // stop-spectating prompt.
    EXPECT_EQ(hud->HudMode(), 1);
    EXPECT_TRUE(hud->IsElementVisible(kSpectator));
    EXPECT_FALSE(hud->IsElementVisible(kScoreBorder));
    EXPECT_FALSE(hud->IsElementVisible(kTeamFrames));
    EXPECT_FALSE(hud->IsElementVisible(kHudCompass));
    EXPECT_FALSE(hud->IsElementVisible(kPrompt));
    EXPECT_STREQ(hud->Element(kPrompt).text, "HUD_STOPSPECTATING_PS2") << "round 0";
    // Deathmatch: the own score, kept in its frame.
    EXPECT_STREQ(hud->Element(kOwnScore).text, "0");
    // The round's time left, in minutes and two-digit seconds.
    const float left = GetNetGameFlow().getRoundTimeLeft();
    ASSERT_GT(left, 200.0f);
    ASSERT_LT(left, 300.0f);
    EXPECT_TRUE(hud->IsElementVisible(kTimer));
    EXPECT_EQ(std::atoi(hud->Element(67).text), static_cast<int>(left) / 60);
    EXPECT_EQ(std::atoi(hud->Element(68).text), static_cast<int>(left) % 60);
    EXPECT_EQ(std::strlen(hud->Element(68).text), 2u);
    // The level's layout gave the sites' states their colours (as RGBA words).
    EXPECT_EQ(hud->LevelSettings().colourWords[2], 0xFF40D0FFu) << "planting";
    EXPECT_EQ(hud->LevelSettings().colourWords[6], 0xFFC0C0C0u) << "destroyed, as complete";

    // The card shows the camera's heading, settled after a while.
    RwCamera* camera = MainCamera();
    ASSERT_NE(camera, nullptr);
    const RwV3d at = RwFrameGetLTM(RwCameraGetFrame(camera))->at;
    const float heading = std::atan2(at.z, at.x) * 57.295776f;
    EXPECT_NEAR(hud->CompassHeading(), heading, 0.5f);
    EXPECT_NEAR(hud->Element(kCard).rotation, -hud->DisplayedHeading(), 1e-3f);
    EXPECT_NEAR(hud->DisplayedHeading(), heading, 2.0f) << "settled on the heading";
}

// The pause button of the pad during the hosted match opens the pause menu
// of our layouts over the game, with its legend line; a pulled pad hides
// the pages behind the shell's notice until it is back; the menu's resume,
// selected by the pad, leaves the pause.
TEST_F(HudMatchDemoTest, StartDuringTheMatchOpensThePauseMenuAndItsResumeLeavesIt) {
    // The match again on a disc that carries the pages, as the demo disc does.
    m_level.reset();
    m_level.emplace(true, DemoLevelOptions{}, &AddFrontEndPages, &Host);
    ASSERT_TRUE(m_level->Started()) << m_level->Log().Text();
    FrameStep::Frames(120);
    cIngamePageStack* stack = cIngamePageStack::get();
    ASSERT_NE(stack, nullptr) << "the multiplayer program's HUD makes the page stack";
    ASSERT_NE(GetPauseMenuPage(), nullptr);
    EXPECT_EQ(GetPauseMenuPage()->getLoadState(), kLoadBuilt) << "PauseMenu.layout from the disc";
    const std::uint32_t press = PadStandInFrame() + 2;
    InstallPadScript(PadScriptWriter()
                         .State(press, 0, "start")
                         .State(press + 1, 0, "-")
                         .Unplug(press + 10, 0)
                         .State(press + 20, 0, "-")
                         .State(press + 50, 0, "cross")
                         .State(press + 51, 0, "-"));
    auto until = [](std::uint32_t frame) {
        while (PadStandInFrame() <= frame) FrameStep::Frames(1);
    };
    until(press + 2);
    EXPECT_TRUE(m_level->Log().Contains("menus: the pause page opens"));
    EXPECT_EQ(stack->isPauseOpen(), 1);
    EXPECT_EQ(PauseState, 1);
    EXPECT_EQ(stack->layer().top(), GetPauseMenuPage()) << "its main page over the game";
    EXPECT_TRUE(Hud::MenuShown());
    EXPECT_EQ(stack->legendBits(), kLegendsSelectBackMove);
    EXPECT_EQ(stack->legendLine(), cIngamePageStack::LegendText(kLegendsSelectBackMove));
    EXPECT_EQ(stack->legendsPage()->getLoadState(), kLoadBuilt) << "IngameControls.layout from the disc";

    until(press + 14);
    EXPECT_TRUE(IsMenuPageOpen(kMenuKeyNoController)) << "the pulled pad opens the shell's notice";
    EXPECT_EQ(stack->legendBits(), 0) << "and no page or legend shows";
    until(press + 45);
    EXPECT_FALSE(IsMenuPageOpen(kMenuKeyNoController)) << "closed once the pad is back";
    EXPECT_EQ(stack->legendBits(), kLegendsSelectBackMove);
    EXPECT_EQ(stack->isPauseOpen(), 1);

    until(press + 54);
    EXPECT_TRUE(m_level->Log().Contains("menus: the pause page closes")) << "resume, the main page's first button";
    EXPECT_EQ(stack->isPauseOpen(), 0);
    EXPECT_EQ(PauseState, 0);
    EXPECT_FALSE(Hud::MenuShown());
}

// The link of the hosted match goes down: the running game covers it with
// the network-loss warning (overlay 9, its cancel legend), and the pad's
// cancel on it leaves the game.
TEST_F(HudMatchDemoTest, ALostLinkShowsTheWarningAndItsCancelLeavesTheGame) {
    m_level.reset();
    m_level.emplace(true, DemoLevelOptions{}, &AddFrontEndPages, &Host);
    ASSERT_TRUE(m_level->Started()) << m_level->Log().Text();
    FrameStep::Frames(120);
    cIngamePageStack* stack = cIngamePageStack::get();
    ASSERT_NE(stack, nullptr);
    ASSERT_TRUE(cCancelWarningScreen::isAvailable());
    EXPECT_FALSE(cCancelWarningScreen::isOpen());
    s_game->setLinkUp(false);
    FrameStep::Frames(2);
    EXPECT_TRUE(cCancelWarningScreen::isShownFor(NetworkLostWarningOwner()));
    EXPECT_TRUE(m_level->Log().Contains("menus: the network-loss warning shows"));
    EXPECT_EQ(stack->selectedOverlay(), kOverlayWarning);
    EXPECT_TRUE(stack->isOverlayOpen());
    EXPECT_EQ(cCancelWarningScreen::text(), LocText("NO_NETWORK_CONNECTION"));
    EXPECT_EQ(stack->legendBits(), kUiLegendCancel);
    EXPECT_EQ(stack->legendLine(), cIngamePageStack::LegendText(kUiLegendCancel));

    const std::uint32_t press = PadStandInFrame() + 2;
    InstallPadScript(PadScriptWriter().State(press, 0, "triangle").State(press + 1, 0, "-"));
    while (PadStandInFrame() <= press + 2) FrameStep::Frames(1);
    EXPECT_TRUE(m_level->Log().Contains("menus: LeaveNetGame")) << "Cancel leaves the network game";
    EXPECT_TRUE(GetNetGameFlow().isGameOverPending() || GetNetGameFlow().m_returnToFrontEnd);
    s_game->setLinkUp(true);
}

namespace {

// The disc's pages of a match: the front end's and the in-game boards and choices.
void AddMatchPages(std::vector<DemoLevelFile>& files) {
    AddFrontEndPages(files);
    AddIngameChoicePages(files);
}

// A press of a button or the left stick's up or down (in a level the pad's
// cross keys are the player's), a while after the last line seen.
void Press(PadScriptWriter& pad, std::uint32_t after, const char* button) {
    pad.Later(after, 0, button).Later(after + 3, 0, "-");
}
void Stick(PadScriptWriter& pad, std::uint32_t after, int ly) {
    pad.Later(after, 0, "-", 128, ly, 128, 128).Later(after + 3, 0, "-");
}

// The pad of the host who, once his weapon is chosen, quits through the
// pause menu and, on the end-of-game board, selects "continue".
std::string QuitAndContinuePad() {
    PadScriptWriter pad;
    pad.After("menus: ConfirmSpawnChoice");
    Press(pad, 60, "start");
    pad.After("menus: the pause page opens");
    // Six rows down from resume: quit.
    for (std::uint32_t k = 1; k <= 6; ++k) Stick(pad, 10 * k, 255);
    Press(pad, 80, "cross");
    pad.After("QuitGame.layout");
    Stick(pad, 10, 0);
    Press(pad, 20, "cross");
    pad.After("menus: the board's continue is enabled");
    Press(pad, 20, "cross");
    return DemoSpawnChoicePad() + pad.Text();
}

}  // namespace

// The host's quit through the pause menu ends the game: the end-of-game
// board shows with the host's options, and once the flow has asked it
// (alone, the host does not wait), the pad's select on "continue" leads on.
TEST_F(HudMatchDemoTest, TheHostsQuitEndsTheGameAndTheBoardsContinueLeadsOn) {
    m_level.reset();
    m_level.emplace(true, DemoLevelOptions{}, &AddMatchPages, [] {
        Host();
        InstallPadScript(QuitAndContinuePad());
        HostLogSetWatcher(PadStandInSee);
    });
    ASSERT_TRUE(m_level->Started()) << m_level->Log().Text();
    for (int i = 0; i < 1200; ++i) {
        FrameStep::Frames(1);
        const std::string log = m_level->Log().Text();
        const std::size_t board = log.find("menus: overlay 2 opens");
        if (board != std::string::npos && log.find("menus: ConfirmSpawnChoice", board) != std::string::npos) break;
    }
    const std::string log = m_level->Log().Text();
    const std::size_t left = log.find("menus: LeaveNetGame");
    ASSERT_NE(left, std::string::npos) << log;
    const std::size_t board = log.find("menus: overlay 2 opens", left);
    ASSERT_NE(board, std::string::npos) << log;
    const std::size_t enabled = log.find("menus: the board's continue is enabled", board);
    ASSERT_NE(enabled, std::string::npos) << "the flow asks the board at once: no other player to wait for\n" << log;
    EXPECT_NE(log.find("menus: ConfirmSpawnChoice", enabled), std::string::npos) << "continue leads on";
}

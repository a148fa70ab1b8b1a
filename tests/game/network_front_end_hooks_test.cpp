/*
 * Drives the network front end's start, per-frame update and stop against the program's own
 * session and flow objects, with a placeholder game in place of a real one. A test starts the
 * front end in a profile language, gives the session the game as host or client, takes the link
 * down and runs updates by hand. It then reads the outcome from the warning screen, the session,
 * the flow and the fade flag. Those are globals that outlive a test, so the fixture puts them back
 * after each one. The warning needs a page stack, which a test has to create before the update
 * that is to raise it.
 */
#include "support/blank_ingame_pages.h"
#include "core/bit_stream.h"
#include "core/loc_text.h"
#include "core/settings_record.h"
#include "core/text_buffer.h"
#include "game/network_front_end_hooks.h"
#include "locwriter/loc_writer.h"
#include "multiplayer/net_debug_console.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/net_flow_messages.h"
#include "multiplayer/placeholder_net_game.h"
#include "platform/rw/rt_charset.h"
#include "render/fade.h"
#include "support/temp_disc.h"
#include "tnet/net_game.h"
#include "tnet/net_log.h"
#include "tnet/packet_engine.h"
#include "ui/ingame/cancel_warning_screen.h"

#include <gtest/gtest.h>

#include <optional>

#include <string>

namespace {

// The placeholder game, noting the newest guaranteed message still queued
// when the session first lets a player go: what was to leave before the
// disconnect.
class WatchedGame final : public cPlaceholderNetGame {
public:
    void disconnectPlayers(std::uint16_t players) override {
        // Records the first disconnect alone, so a later call cannot overwrite what was queued at
        // that moment. The queue is read before the base class runs, because afterwards the
        // message may no longer be there to see.
        if (!closed) {
            closed = true;
            const cGuaranteedRecord* r = packetEngine()->newestGuaranteed();
            // The message id is the first 6 bits of the queued copy. With nothing queued the id is
            // -1, which no 6-bit value can equal.
            idAtClose = r ? static_cast<int>(cBitStream::GetBits(r->copy, 0, 6)) : -1;
            maskAtClose = r ? r->players : 0;
        }
        cPlaceholderNetGame::disconnectPlayers(players);
    }
    bool closed = false;
    int idAtClose = -1;
    std::uint16_t maskAtClose = 0;
};

class FrontEndHooks : public testing::Test {
protected:
    // Writes a global text file for four languages, each naming its own folder, so that the text
    // shown tells which file was loaded. Dutch gets no file on purpose: a lookup then gives back
    // the key itself.
    void SetUp() override {
        ProfileDefaults();
        for (const char* folder : {"US", "DE", "FR", "KO"}) {
            LocWriter w;
            w.Add("NO_NETWORK_CONNECTION", std::string("No network (") + folder + ")");
            disc.Write(std::string("LOC/") + folder + "/GLOBAL.loc", w.Build());
        }
    }
    void TearDown() override {
        // The session is the program's own: it must not keep this test's
        // game, nor its client flag, for the tests after it.
        GetNetGameSession().useNetGame(nullptr);
        // Runs after a test that has already stopped the front end and after the one that never
        // starts it, so a stop with nothing to stop has to be allowed.
        NetworkFrontEndStop();
        pages.reset();
        GetNetGameFlow().reset();
        ResetFades();
        FadeHidden = 0;
        for (int g = 0; g < eLocGroupCount; ++g) LocUnloadGroup(g);
    }

    // The page stack of a level, with the warning page in slot 9.
    std::optional<BlankPageStack> pages;

    // The language goes into the settings record before the start, since the start is what turns
    // it into the text and status languages.
    void StartWithLanguage(int profileLanguage) {
        GetSettingsRecord()->language = static_cast<std::uint32_t>(profileLanguage);
        NetworkFrontEndStart();
    }

    // The session hosts (or has joined) the placeholder game, which sends
    // nothing.
    void Host(cNetGameSession& s, std::uint16_t players = 1) {
        // The second argument of setPlayers is the machine's own player index, 0 for the host. The
        // mask has one bit for each player, so the default of 1 is a host alone.
        game.startHosting();
        game.setPlayers(players, 0);
        s.useNetGame(&game, true);
    }
    void Join(cNetGameSession& s) {
        game.startAsClient();
        // Players 0 and 1 are in the game and this machine is player 1, so the host is somebody
        // else.
        game.setPlayers(0b11, 1);
        s.useNetGame(&game, false);
    }
    // A running game whose link then goes down.
    void LoseLink(cNetGameSession&) { game.setLinkUp(false); }

    std::uint32_t Queued(cNetGameSession&) { return game.packetEngine()->queueLength(1); }
    int NewestId(cNetGameSession&) {
        const cGuaranteedRecord* r = game.packetEngine()->newestGuaranteed();
        return r ? static_cast<int>(cBitStream::GetBits(r->copy, 0, 6)) : -1;
    }
    std::uint16_t NewestMask(cNetGameSession&) {
        const cGuaranteedRecord* r = game.packetEngine()->newestGuaranteed();
        return r ? r->players : 0;
    }

    WatchedGame game;

    TempDisc disc;
};

}  // namespace

TEST_F(FrontEndHooks, StartSetsUpLanguagesBufferSessionAndTexts) {
    StartWithLanguage(0);
    EXPECT_EQ(GetNetLogHandler(), &NetLogToConsole);
    const TextBuffer* buffer = TextBufferGet();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->size, 8192u);
    EXPECT_EQ(buffer->used, 0u);
    EXPECT_EQ(buffer->write, buffer->start);
    EXPECT_EQ(buffer->charset->foreground.alpha, 128);
    EXPECT_EQ(buffer->charset->background.red, 0);
    EXPECT_EQ(LocCurrentLanguage(), eLocEnglish);
    EXPECT_EQ(GetNetStatusLanguage(), 1);
    EXPECT_TRUE(GetNetGameSession().isStarted());
    EXPECT_EQ(LocText("NO_NETWORK_CONNECTION"), "No network (US)");

    NetworkFrontEndStop();
    EXPECT_FALSE(GetNetGameSession().isStarted());
    EXPECT_EQ(TextBufferGet(), nullptr);
}

TEST_F(FrontEndHooks, ProfileLanguagesChooseTextsAndStatusTexts) {
    struct Case {
        int profile;
        int text;
        int status;
        const char* shown;
    };
    // Profiles 1 and 3 share German, 2 and 4 share French. Profile 10 is Dutch: its status
    // language is refused, so the 4 set before the start stays, and its missing file leaves the
    // key as the text. The unknown 99 falls back to English.
    const Case cases[] = {
        {7, eLocKorean, 1, "No network (KO)"},  {1, eLocGerman, 4, "No network (DE)"},
        {3, eLocGerman, 4, "No network (DE)"},  {2, eLocFrench, 2, "No network (FR)"},
        {4, eLocFrench, 2, "No network (FR)"},  {10, eLocDutch, 4, "NO_NETWORK_CONNECTION"},
        {99, eLocEnglish, 1, "No network (US)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        SetNetStatusLanguage(4);
        StartWithLanguage(c.profile);
        EXPECT_EQ(LocCurrentLanguage(), c.text);
        // Status language 6 is beyond the network library: it keeps the one before.
        EXPECT_EQ(GetNetStatusLanguage(), c.status);
        EXPECT_EQ(LocText("NO_NETWORK_CONNECTION"), c.shown);
        NetworkFrontEndStop();
        // Drops the texts of this row, so the next one cannot be answered by them. The Dutch row
        // comes right after a French one and would otherwise have a French text to find.
        LocUnloadGroup(eLocGroupGlobal);
    }
}

TEST_F(FrontEndHooks, UpdateRunsTheSessionEveryFrame) {
    StartWithLanguage(0);
    cNetGameSession& s = GetNetGameSession();
    int before = s.updateCount();
    NetworkFrontEndUpdate(1.5f);
    EXPECT_EQ(s.updateCount(), before + 1);
    EXPECT_EQ(s.lastFrameTime(), 1.5f);
}

TEST_F(FrontEndHooks, AHostThatLosesTheLinkWarnsTellsTheOthersOnceAndDisconnects) {
    StartWithLanguage(0);
    pages.emplace();
    cNetGameSession& s = GetNetGameSession();
    // Players 0, 1 and 3 are present. The game over message goes to 0b1011 without the host's own
    // bit 0, which is 0b1010.
    Host(s, 0b1011);
    std::uint32_t sent = Queued(s);

    NetworkFrontEndUpdate(1.0f);
    EXPECT_FALSE(cCancelWarningScreen::isShownFor(NetworkLostWarningOwner())) << "the link is up";

    LoseLink(s);
    NetworkFrontEndUpdate(1.0f);
    EXPECT_TRUE(cCancelWarningScreen::isShownFor(NetworkLostWarningOwner()));
    EXPECT_EQ(cCancelWarningScreen::text(), "No network (US)");
    EXPECT_TRUE(game.closed);
    EXPECT_EQ(game.idAtClose, 26) << "game over queued before the disconnect";
    EXPECT_EQ(game.maskAtClose, 0b1010) << "to the others, not to itself";
    EXPECT_FALSE(s.isConnected());
    EXPECT_EQ(FadeHidden, 0) << "the frame that raises the warning leaves the fade";

    for (int frame = 0; frame < 3; ++frame) {
        // Cleared before each update, so the 1 that follows was set by that very frame and is not
        // left over from the last.
        FadeHidden = 0;
        NetworkFrontEndUpdate(1.0f);
        EXPECT_EQ(FadeHidden, 1);
        EXPECT_TRUE(cCancelWarningScreen::isShownFor(NetworkLostWarningOwner()));
    }
    // The game over message was queued in between, yet the length is back at its earlier value.
    // The queue after the disconnect therefore says nothing about it, which is why the game notes
    // the message at the moment of closing.
    EXPECT_EQ(Queued(s), sent) << "nothing more once closed";
}

TEST_F(FrontEndHooks, AClientThatLosesTheLinkDisconnectsWithoutSending) {
    StartWithLanguage(0);
    pages.emplace();
    cNetGameSession& s = GetNetGameSession();
    Join(s);
    std::uint32_t sent = Queued(s);
    LoseLink(s);
    NetworkFrontEndUpdate(1.0f);
    EXPECT_TRUE(cCancelWarningScreen::isShownFor(NetworkLostWarningOwner()));
    EXPECT_EQ(Queued(s), sent);
    EXPECT_NE(game.idAtClose, 26) << "a client tells nobody";
    EXPECT_FALSE(s.isConnected());
}

// Two separate conditions hold the warning back while the link stays down throughout: first there
// is no page stack, then there is one but the flow is already returning to the front end. In both
// cases the session must stay connected, as the disconnect depends on the warning being shown.
TEST_F(FrontEndHooks, NoWarningWhileReturningToTheFrontEndOrWithoutThePage) {
    StartWithLanguage(0);
    cNetGameSession& s = GetNetGameSession();
    Host(s);
    LoseLink(s);
    NetworkFrontEndUpdate(1.0f);
    EXPECT_TRUE(s.isConnected()) << "no warning page: nothing happens";

    pages.emplace();
    GetNetGameFlow().m_returnToFrontEnd = true;
    std::uint32_t sent = Queued(s);
    NetworkFrontEndUpdate(1.0f);
    EXPECT_FALSE(cCancelWarningScreen::isShownFor(NetworkLostWarningOwner()));
    EXPECT_TRUE(s.isConnected());
    EXPECT_EQ(Queued(s), sent);
}

// Cancel leaves the game while the link is still down: the warning it
// took away does not come back over the end of the game.
TEST_F(FrontEndHooks, CancelLeavesTheGameAndTheWarningStaysAway) {
    StartWithLanguage(0);
    pages.emplace();
    cNetGameSession& s = GetNetGameSession();
    Join(s);
    GetNetGameFlow().setState(NET_GAME_STATE_GAME);
    LoseLink(s);
    NetworkFrontEndUpdate(1.0f);
    ASSERT_TRUE(cCancelWarningScreen::isShownFor(NetworkLostWarningOwner()));
    // Stands in for the player's choice: the owner is told first, then the screen is hidden by
    // hand. A warning found open after the next update can then only have been raised by that
    // update.
    NetworkLostWarningOwner()->onCancel(nullptr);
    cCancelWarningScreen::hide(NetworkLostWarningOwner());
    ASSERT_TRUE(GetNetGameFlow().isGameOverPending()) << "Cancel leaves the game";
    NetworkFrontEndUpdate(1.0f);
    EXPECT_FALSE(cCancelWarningScreen::isOpen()) << "the game is being left";
}

TEST_F(FrontEndHooks, ALevelWithoutANetworkGameRaisesNoWarning) {
    StartWithLanguage(0);
    pages.emplace();
    GetNetGameSession().useNetGame(nullptr);
    NetworkFrontEndUpdate(1.0f);
    EXPECT_FALSE(cCancelWarningScreen::isOpen()) << "no link to lose";
    EXPECT_FALSE(pages->stack.isOverlayOpen());
}

TEST_F(FrontEndHooks, AnotherOwnersWarningIsNotTakenOver) {
    StartWithLanguage(0);
    pages.emplace();
    cWarningOwner other;
    ASSERT_TRUE(cCancelWarningScreen::show(&other));
    cNetGameSession& s = GetNetGameSession();
    Host(s);
    LoseLink(s);
    NetworkFrontEndUpdate(1.0f);
    EXPECT_TRUE(cCancelWarningScreen::isShownFor(&other));
    EXPECT_TRUE(s.isConnected()) << "nothing is done unless the warning shows";
    // The owner is a local of this test, so its warning is taken down before it goes out of scope.
    cCancelWarningScreen::hide(&other);
}

TEST_F(FrontEndHooks, TheWarningGoesWhenTheLinkComesBack) {
    StartWithLanguage(0);
    pages.emplace();
    cNetGameSession& s = GetNetGameSession();
    Host(s);
    LoseLink(s);
    NetworkFrontEndUpdate(1.0f);
    ASSERT_TRUE(cCancelWarningScreen::isShownFor(NetworkLostWarningOwner()));
    game.setLinkUp(true);
    // Both flags are checked before the update, so the changes below come from the frame that
    // finds the link restored and not from the loss itself.
    EXPECT_FALSE(GetNetGameFlow().m_returnToFrontEnd);
    EXPECT_FALSE(GetNetGameFlow().isGameOverPending());
    NetworkFrontEndUpdate(1.0f);
    EXPECT_FALSE(cCancelWarningScreen::isShownFor(NetworkLostWarningOwner()));
    EXPECT_TRUE(GetNetGameFlow().m_returnToFrontEnd) << "the game ends";
    EXPECT_TRUE(GetNetGameFlow().isGameOverPending()) << "and its end starts now, not at the level's end";
    EXPECT_EQ(FadeHidden, 1);
}

// Walks the flow through its states by way of the hooks: loading, playing and idle, then loading
// again through the session's level restart, playing through the round restart, and idle at the
// end. The front end is not started here, so these calls must work without it.
TEST_F(FrontEndHooks, ThinHooksReachTheirServices) {
    NetLogToConsole("TNET: a line");
    cNetDebugConsole& console = cNetDebugConsole::get();
    EXPECT_STREQ(console.line(2, 0), "TNET: a line");
    EXPECT_STREQ(console.line(1, 0), "TNET: a line") << "log 1 gets every line";
    NetDebugConsoleDraw();

    cNetGameFlow& flow = GetNetGameFlow();
    NetFlowLoadingLevel();
    EXPECT_EQ(flow.state(), cNetGameFlow::eLoadingLevel);
    NetFlowLevelReady();
    EXPECT_EQ(flow.state(), cNetGameFlow::ePlaying);
    NetLeaveGame();
    EXPECT_EQ(flow.state(), cNetGameFlow::eIdle);
    GetNetGameSession().restartLevel();
    EXPECT_EQ(flow.state(), cNetGameFlow::eLoadingLevel);
    NetFlowRestartRound();
    EXPECT_EQ(flow.state(), cNetGameFlow::ePlaying);
    NetLeaveGame();
    EXPECT_EQ(flow.state(), cNetGameFlow::eIdle);
}

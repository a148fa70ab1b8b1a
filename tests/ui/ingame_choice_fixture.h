/*
 * Puts a test inside a network session with in-game pages it can open and steer. The order of
 * calls matters: Players installs the game and names, Side and Nations add teams and
 * nationalities, and Level then builds the page stack for a game type. Open, Overlay and Frame
 * work on that stack, so they need Level first. Input goes through the global controller state,
 * which Press changes and a later Frame lets the pages see. The session, game flow and settings
 * are global too, so TearDown returns them to fixed defaults.
 */
#pragma once
// The in-game choice pages on a test disc of our page files and pictures,
// in a hosted (or joined) session of named players over the placeholder
// network game, with the program's page maker behind the page stack.

#include <memory>
#include <optional>
#include <string>

#include "cmdstream/command_stream_writer.h"
#include "core/settings_record.h"
#include "framework/attribute_packet.h"
#include "input/controller_input.h"
#include "layout_page_fixture.h"
#include "layouttool/ingame_choice_pages.h"
#include "layouttool/ingame_pages.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/placeholder_net_game.h"
#include "multiplayer/spawning/net_level_params.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_warn.h"
#include "ui/ingame/ingame_pages.h"
#include "ui/ingame/ingame_sub_page.h"
#include "ui/ingame_page_stack.h"
#include "ui/online/net_settings.h"

class IngameChoiceTest : public LayoutPageTest {
protected:
    void SetUp() override {
        LayoutPageTest::SetUp();
        for (const layouttool::PageText& page : layouttool::IngamePageTexts()) Write(page.name, page.text, true);
        for (const layouttool::PageText& page : layouttool::IngameChoicePageTexts()) Write(page.name, page.text, true);
        // Each picture needs both of its files, the textures and the index that goes with them.
        for (const layouttool::PictureFile& file : layouttool::NationPictureFiles()) {
            disc->Write(file.name + ".txd", file.txd);
            disc->Write(file.name + ".index", file.index);
        }
        NetWarnSetEnabled(false);
        ProfileDefaults();
        ResetNetSettings();
        session().start();
        session().setConnectionCheck(false);
        session().status().reset();
        session().clearScores();
        session().vote().reset();
        padWas = PadPresent;
        PadPresent = 1;
        SetIngameMenuShown(false);
    }
    void TearDown() override {
        // The pages go first, while the session, game and parameters they may use still exist.
        stack.reset();
        params.reset();
        ReleasePad();
        // The game is a member of the fixture, so the session has to let go of it before the
        // fixture is destroyed.
        session().useNetGame(nullptr);
        session().vote().reset();
        session().clearScores();
        session().status().reset();
        session().setRespawnTeam(1);
        session().setRespawnWeapon(0);
        session().stop();
        session().setConnectionCheck(true);
        GetNetGameFlow().reset();
        GetNetGameFlow().setGameType(eGameDeathmatch);
        ResetNetSettings();
        ProfileDefaults();
        PadPresent = padWas;
        SetIngameMenuShown(false);
        NetWarnSetEnabled(true);
        LayoutPageTest::TearDown();
    }

    static cNetGameSession& session() { return GetNetGameSession(); }

    // Players of the mask, this console at local, named in index order.
    void Players(std::uint16_t mask, bool host = true, int local = 0) {
        if (host) game.startHosting();
        else game.startAsClient();
        // Bit i of the mask stands for player i: 0x5 gives players 0 and 2, named "Host" and
        // "alice".
        game.setPlayers(mask, local);
        for (int i = 0; i < 16; ++i)
            if (mask >> i & 1) game.session()->setPlayerName(i, names[i]);
        // Done last, so the session receives a game whose players and names are already set.
        session().useNetGame(&game, host);
    }
    // The team is kept in the session's status and the score in its score table, so both are
    // filled for a player to appear with a side and a score.
    void Side(int player, int team, int score = 0, int kills = 0) {
        session().status().setTeam(player, team);
        session().gameScores().addPlayer(player, score, kills, 0);
    }
    // The level's sides: team 4 of nationality axis, team 2 of allies.
    void Nations(int allies, int axis) {
        // Makes a fresh object, so a second call keeps nothing from the first.
        params.emplace();
        // Attribute 0 is the axis nationality and 1 the allied one, the reverse of this method's
        // parameters. The bytes stay in a local because the packet just points at them.
        const CmdBytes bytes = AttributePacketWriter()
                                   .Section(cNetLevelParams::kClassName)
                                   .InstanceId({0, 0, 0, 1})
                                   .U32(0, static_cast<std::uint32_t>(axis))
                                   .U32(1, static_cast<std::uint32_t>(allies))
                                   .Bytes();
        params->HandleAttributes(AttributePacket{bytes.data(), static_cast<std::uint32_t>(bytes.size())});
    }
    // The stack of the level being loaded: its game type's overlays.
    void Level(int gameType) {
        // The type is set before the stack is refreshed, since the overlays depend on it.
        GetNetGameFlow().setGameType(gameType);
        stack = std::make_unique<cIngamePageStack>(&IngamePages());
        stack->refreshPages();
    }
    template <class Page>
    Page& Overlay(int slot) {
        // The cast is unchecked: Page must be the type that the current game type puts in this
        // slot.
        return *static_cast<Page*>(stack->overlay(slot));
    }
    void Open(int slot) {
        stack->selectOverlay(slot);
        stack->setOverlayOpen(true);
    }
    // An input stays down over later frames until it is released here or by ReleasePad.
    static void Press(int input, bool down) { g_controllerInput.Ports()[0].inputs[input].value = down ? 1.0f : 0.0f; }
    static void ReleasePad() {
        for (InputRecord& r : g_controllerInput.Ports()[0].inputs) r.value = 0.0f;
    }
    void Frame() { stack->update(1.0f / 60.0f); }

    // One name for each bit of the player mask, in mixed case.
    const char* names[16] = {"Host", "Bob", "alice", "Carl", "dora", "Eve", "fay", "Gus",
                             "hal", "Ida", "jo", "Kim", "lu", "Max", "ned", "Oz"};
    cPlaceholderNetGame game;
    // Empty until Nations is called.
    std::optional<cNetLevelParams> params;
    std::unique_ptr<cIngamePageStack> stack;
    std::int32_t padWas = 0;
};

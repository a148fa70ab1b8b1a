// The session as the game wires it, in the running demo level: the player
// the level's player trigger makes is the session's local avatar, and its
// moves reach the local player-state record and go out to the other player
// as game message 0.

#include "running_demo.h"
#include "native_call.h"

#include "actors/player/player_entity.h"
#include "actors/player/weapons/player_weapon.h"
#include "core/bit_stream.h"
#include "disctool/demo_player.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "game/session_wiring.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_messages.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/net_player_state.h"
#include "multiplayer/pickups/net_pickup_manager.h"
#include "multiplayer/placeholder_net_game.h"
#include "platform/pad/pad_device.h"
#include "platform/pad/pad_script.h"
#include "tnet/game_message_table.h"
#include "tnet/packet_engine.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Records what goes out, and the id 0 states among it.
class RecordingGame final : public cPlaceholderNetGame {
public:
    int onPacketBuilt(const std::uint8_t*, std::uint32_t) override {
        ++packets;
        return 1;
    }
    int packets = 0;
};

class RunningSessionTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        for (int frame = 0; frame < 60 && !Player(); ++frame) Frame();
        ASSERT_NE(Player(), nullptr);
    }
    void TearDown() override {
        PadStandInSetSchedule({});
        GetNetGameSession().useNetGame(nullptr);
        GetNetGameSession().setConnectionCheck(true);
        RunningDemo::TearDown();
    }
};

}  // namespace

TEST_F(RunningSessionTest, ThePlayerIsTheLocalAvatarAndItsMovesAreSent) {
    cNetGameSession& session = GetNetGameSession();
    ASSERT_NE(SessionWiringLocalAvatar(), nullptr) << "the trigger's player";
    EXPECT_EQ(session.localAvatar(), SessionWiringLocalAvatar());
    cNetPlayerState& record = GetNetPlayerState(0);
    EXPECT_EQ(record.source, static_cast<cNetStateSource*>(session.localAvatar()));

    // The host of a session with one other player; no interface to wait for.
    RecordingGame game;
    game.startHosting();
    game.setPlayers(0b11, 0);
    session.useNetGame(&game, true);
    session.setConnectionCheck(false);
    GetNetGameFlow().setState(NET_GAME_STATE_GAME);

    const std::uint32_t start = PadStandInFrame() + 1;
    std::vector<PadDeviceChange> changes;
    std::string error;
    ASSERT_TRUE(PadScriptParse(DemoPadScript(start), &changes, &error)) << error;
    PadStandInSetSchedule(std::move(changes));
    const float startZ = Player()->GetPosition()->z;
    const std::uint32_t sentBefore = game.packetEngine()->queueLength(0);
    while (PadStandInFrame() < start + kDemoPadWalkTo + 20) Frame();
    EXPECT_GT(record.position.z, startZ + 30.0f) << "the record follows the walk";
    // The last frame of a walk, whose velocity is already 0, is not a
    // change: the record can stay that one step behind.
    EXPECT_NEAR(record.position.z, Player()->GetPosition()->z, 10.0f);
    EXPECT_NEAR(record.position.y, Player()->GetPosition()->y - Player()->m_eyeHeight, 1.0f)
        << "the feet, where the others stand his soldier";
    EXPECT_EQ(record.target, eTargetOthers);
    EXPECT_GT(game.packets + static_cast<int>(game.packetEngine()->queueLength(0) - sentBefore), 0)
        << "states went out to player 1";
}

// The level scripts' game-mode natives read the game flow's type and end
// its Search and Destroy objectives.
TEST_F(RunningSessionTest, TheGameModeNativesReadAndEndTheGameFlowsModes) {
    cNetGameFlow& flow = GetNetGameFlow();
    const cNetGameFlow saved = flow;
    EXPECT_EQ(CallNativeResult("GetGameType", 0), static_cast<ScriptCell>(eGameDeathmatch)) << "the demo's game";
    sNetSessionSettings settings = flow.settings();
    settings.gameType = eGameCaptureTheFlag;
    flow.installSettings(settings);
    EXPECT_EQ(CallNativeResult("GetGameType", 0), static_cast<ScriptCell>(eGameCaptureTheFlag));
    ASSERT_FALSE(flow.sdObjectivesComplete());
    EXPECT_EQ(CallNative("SDObjectivesComplete", 0, {}), std::vector<ScriptCell>{});
    EXPECT_TRUE(flow.sdObjectivesComplete());
    // The two natives with nothing of their own to do take no arguments
    // and leave nothing.
    EXPECT_EQ(CallNative("DeclareCaptureFlagBase", 0, {}), std::vector<ScriptCell>{});
    EXPECT_EQ(CallNative("CreateFlag", 0, {}), std::vector<ScriptCell>{});
    flow = saved;
}

// A bullet from another console that kills the local player goes out as
// one death, however many frames the dead player then runs.
TEST_F(RunningSessionTest, ANetworkBulletKillsThePlayerAndOneDeathGoesOut) {
    cNetGameSession& session = GetNetGameSession();
    RecordingGame game;
    game.startHosting();
    game.setPlayers(0b11, 0);
    session.useNetGame(&game, true);
    session.setConnectionCheck(false);
    GetNetGameFlow().setState(NET_GAME_STATE_GAME);
    Frame();  // the first frame in play applies the spectate mode
    const std::uint32_t before = game.packetEngine()->queueLength(1);
    sNetBulletHitLocal hit;
    hit.setDamage(500.0f);
    std::uint8_t bytes[16] = {};
    cBitStream w(bytes, sizeof bytes);
    w.WriteRanged(hit.getId(0), 0, kGameMessageIdMax);
    hit.pack(w);
    cBitStream r(bytes, sizeof bytes);
    DispatchGameMessage(1, 1, r);
    EXPECT_LE(Player()->m_health, 0.0f);
    const std::uint32_t after = game.packetEngine()->queueLength(1);
    EXPECT_EQ(after, before + 4) << "message 10, the host's round scores and its two drops (17)";
    EXPECT_EQ(session.lastKiller(), 1);
    EXPECT_EQ(session.roundScores().getPlayerKills(1), 1);
    EXPECT_EQ(GetNetPickupManager().count(), 2);
    for (int i = 0; i < 30; ++i) Frame();
    // Another report would score the death again and drop two more pickups.
    EXPECT_EQ(session.roundScores().getPlayerDeaths(0), 1) << "one death, scored once";
    EXPECT_EQ(GetNetPickupManager().count(), 2);
    GetNetPickupManager().clearAll();
    session.clearScores();
}

// The bomb natives reach the match's sites: the planted bomb's fuse is the
// rules' 30 s whatever the script says, and slots outside 0..4 are nothing.
TEST_F(RunningSessionTest, TheBombNativesReachTheSites) {
    cNetGameSession& session = GetNetGameSession();
    session.bombTable().reset();
    EXPECT_EQ(CallNative("DeclareBombPlanted", 0, {IntToCell(2), FloatToCell(5.0f)}), std::vector<ScriptCell>{});
    EXPECT_EQ(session.bombTable().record(2).fuse, 30.0f);
    CallNative("DeclareBombPlanted", 0, {IntToCell(7), FloatToCell(5.0f)});
    CallNative("SetBombSiteInProximity", 0, {IntToCell(2000), IntToCell(1)});
    CallNative("DeclareBombSite", 0, {IntToCell(9)});
    EXPECT_EQ(session.bombTable().record(0).fuse, 0.0f);
    session.bombTable().reset();
}

// The demo's weapons have no reload clip, so a reload ends in its frame:
// the player's weapon is held in its reload, then emptied, and each shows
// in his record as the others' consoles read it (bits 6 and 2), the fire
// flag held back while the reload runs.
TEST_F(RunningSessionTest, ThePlayersReloadAndEmptyWeaponReachHisRecord) {
    cNetGameSession& session = GetNetGameSession();
    RecordingGame game;
    game.startHosting();
    game.setPlayers(0b11, 0);
    session.useNetGame(&game, true);
    session.setConnectionCheck(false);
    GetNetGameFlow().setState(NET_GAME_STATE_GAME);
    for (int i = 0; i < 10; ++i) Frame();
    PlayerWeapon* weapon = Player()->CurrentWeapon();
    ASSERT_NE(weapon, nullptr);
    cNetPlayerState& record = GetNetPlayerState(0);
    EXPECT_EQ(record.flags & ((1 << 6) | (1 << 2)), 0);
    const int rounds = weapon->rounds, reserve = weapon->reserve;
    weapon->reloading = 1;
    Player()->m_firing = 1;
    Frame();
    EXPECT_NE(record.flags & (1 << 6), 0) << "reloading";
    EXPECT_FALSE(session.localAvatar()->isFiring()) << "no fire while reloading";
    weapon->reloading = 0;
    weapon->rounds = weapon->reserve = 0;
    Frame();
    EXPECT_EQ(record.flags & (1 << 6), 0);
    EXPECT_NE(record.flags & (1 << 2), 0) << "empty";
    weapon->rounds = rounds;
    weapon->reserve = reserve;
    Frame();
    EXPECT_EQ(record.flags & (1 << 2), 0);
}

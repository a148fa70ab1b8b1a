// The match's level objects as the game wires them, in the running demo
// level: the disc's networked pickups stand in the slot table as pickup
// entities on the host, behind their game-type and size masks, and what
// the other consoles say of a slot reaches the entity in it; the dead
// local player's HUD shows its spectating mode.

#include "demo_level_session.h"
#include "native_call.h"
#include "running_demo.h"

#include "actors/player/player_entity.h"
#include "core/bit_stream.h"
#include "disctool/demo_match.h"
#include "disctool/demo_player.h"
#include "god/god_asset.h"
#include "godwriter/god_writer.h"
#include "levelobjects/level/level_shell.h"
#include "levelobjects/mission/objective_manager.h"
#include "levelobjects/trigger/trigger.h"
#include "multiplayer/avatars/net_soldier.h"
#include "multiplayer/avatars/net_soldier_entity.h"
#include "multiplayer/net_flow_messages.h"
#include "multiplayer/net_game_messages.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/pickups/net_pickup_entity.h"
#include "multiplayer/pickups/net_pickup_manager.h"
#include "multiplayer/rules/net_bomb_objectives.h"
#include "multiplayer/rules/net_bomb_state_table.h"
#include "multiplayer/rules/net_flag_state_table.h"
#include "multiplayer/rules/net_local_objectives.h"
#include "multiplayer/placeholder_net_game.h"
#include "platform/pad/pad_device.h"
#include "platform/pad/pad_script.h"
#include "shell/display_manager.h"
#include "shell/hud.h"
#include "script/messaging/message_trigger_services.h"
#include "script/objects/ai_object.h"
#include "script/objects/state_machine_object.h"
#include "script/vm/script_cell.h"
#include "tnet/game_message_table.h"
#include "tnet/packet_engine.h"
#include "world/collision/hit_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

// Sends a game message as the player `from` would.
template <class Message>
void Deliver(Message& m, int from) {
    std::uint8_t bytes[64] = {};
    cBitStream w(bytes, sizeof bytes);
    w.WriteRanged(m.getId(0), 0, kGameMessageIdMax);
    m.pack(w);
    cBitStream r(bytes, sizeof bytes);
    DispatchGameMessage(1u << from, from, r);
}

// A host of two players whose game type and size the test chooses before
// the level starts, as the create-session page's choices would.
class MatchObjectsTest : public testing::Test {
protected:
    void Start(int gameType, int sizeOption, const DemoLevelOptions& options = {}, std::uint16_t players = 0b11) {
        s_game = &m_game;
        s_gameType = gameType;
        s_sizeOption = sizeOption;
        s_players = players;
        m_level.emplace(true, options, nullptr, &HostAs);
        ASSERT_TRUE(m_level->Started()) << m_level->Log().Text();
        for (int i = 0; i < 10; ++i) RunningDemoFrame();
    }
    // After the engine's start has made the session anew, before the level
    // loads: a host of two players of the game type and size.
    static void HostAs() {
        // Nothing of an earlier game's flow or players carries over.
        GetNetGameFlow().reset();
        GetNetGameSession().status().reset();
        s_game->startHosting();
        s_game->setPlayers(s_players, 0);
        cNetGameSession& session = GetNetGameSession();
        session.useNetGame(s_game, true);
        session.setConnectionCheck(false);
        session.menuSettings().gameType = s_gameType;
        session.setGameType(s_gameType);
        session.setSessionSizeOption(s_sizeOption);
    }
    static inline cPlaceholderNetGame* s_game = nullptr;
    static inline int s_gameType = 0;
    static inline int s_sizeOption = 0;
    static inline std::uint16_t s_players = 0b11;
    void TearDown() override {
        // The level's end takes the match's avatar with it: the session lets
        // go of it while it still stands.
        if (dynamic_cast<cNetSoldier*>(GetNetGameSession().localAvatar())) GetNetGameSession().setLocalAvatar(nullptr);
        m_level.reset();
        cNetGameSession& session = GetNetGameSession();
        session.useNetGame(nullptr);
        session.setConnectionCheck(true);
        session.menuSettings().gameType = eGameDeathmatch;
        session.setGameType(eGameDeathmatch);
        session.setSessionSizeOption(4);
        GetNetPickupManager().clearAll();
        GetLevelShell().SetHudMode(0);
        GetNetGameFlow().setSidesSwapped(false);
        PadStandInSetSchedule({});
    }
    static void RunningDemoFrame() { FrameStep::Frame(); }

    // Reaches the running demo's frame.
    struct FrameStep : RunningDemo {
        using RunningDemo::Frame;
        using RunningDemo::Player;
    };

    cPlaceholderNetGame m_game;
    std::optional<DemoLevelSession> m_level;
};

// The match's own avatars on the demo level (the networked player and
// soldier triggers): the host in play confirms his spawn choices as the
// pages would and presses select until his granted point makes his avatar.
class MatchAvatarsTest : public MatchObjectsTest {
protected:
    void StartMatch(int gameType, std::uint16_t players, int team = 2) {
        DemoLevelOptions options;
        options.netAvatars = true;
        ASSERT_NO_FATAL_FAILURE(Start(gameType, 4, options, players));
        GetNetGameFlow().setState(NET_GAME_STATE_GAME);
        // The team and weapon choices' pages confirm and select is pressed,
        // again and again as a player would, until the respawn takes and
        // he has stood for half a second.
        for (int frame = 0; frame < 30; ++frame) RunningDemoFrame();
        GetNetGameSession().setRespawnTeam(team);
        const std::uint32_t start = PadStandInFrame() + 1;
        std::string script;
        for (int k = 1; k <= 30; ++k)
            script += std::to_string(start + 30 * k) + " 0 cross\n" + std::to_string(start + 30 * k + 4) + " 0 -\n";
        std::vector<PadDeviceChange> changes;
        std::string error;
        ASSERT_TRUE(PadScriptParse(script, &changes, &error)) << error;
        PadStandInSetSchedule(std::move(changes));
        // The spawn's own line: the session may still hold the last level's
        // avatar until then.
        const auto spawned = [&] {
            return Avatar() && m_level->Log().Text().find("net: local avatar spawned") != std::string::npos;
        };
        int stood = 0;
        for (int frame = 0; stood < 30 && PadStandInFrame() < start + 900; ++frame) {
            if (frame % 30 == 0 && !spawned()) {
                GetNetGameFlow().advanceSpawnChoice(true);
                GetNetGameFlow().advanceSpawnChoice(true);
            }
            RunningDemoFrame();
            stood = spawned() ? stood + 1 : 0;
        }
        // Let go of the pad: the schedule may have ended between a press and
        // its release, and a held cross is the player's action.
        std::vector<PadDeviceChange> release;
        ASSERT_TRUE(PadScriptParse(std::to_string(PadStandInFrame() + 1) + " 0 -\n", &release, &error)) << error;
        PadStandInSetSchedule(std::move(release));
        RunningDemoFrame();
        RunningDemoFrame();
        PadStandInSetSchedule({});
        ASSERT_TRUE(spawned()) << m_level->Log().Text().substr(0, 20000);
    }
    static cNetSoldier* Avatar() { return dynamic_cast<cNetSoldier*>(GetNetGameSession().localAvatar()); }
    // Player 1 spawns on his console: his soldier stands here.
    static NetSoldierEntity* SpawnPuppet(int player, int team) {
        sNetRespawned m;
        m.team = team;
        m.weaponIndex = 0;
        Deliver(m, player);
        cNetAvatar* avatar = GetNetGameSession().getPlayerAvatar(player, false);
        GameEntity* entity = avatar ? avatar->avatarEntity() : nullptr;
        return entity ? entity->AsNetSoldierEntity() : nullptr;
    }
};

// The level's pickups the masks hold, in level order from slot 0.
std::vector<const DemoMatchPickup*> PickupsOf(int gameType, int sizeOption) {
    std::vector<const DemoMatchPickup*> out;
    for (const DemoMatchPickup& p : kDemoMatchPickupList)
        if ((p.gameTypeMask & static_cast<std::uint32_t>(gameType)) && (p.sizeMask & static_cast<std::uint32_t>(sizeOption)))
            out.push_back(&p);
    return out;
}

}  // namespace

TEST_F(MatchObjectsTest, TheHostsLevelPickupsAreEntitiesInTheirSlotsBehindTheirMasks) {
    struct Case {
        int gameType;
        int sizeOption;
    };
    for (const Case c : {Case{eGameDeathmatch, 4}, Case{eGameTeamDeathmatch, 1}, Case{eGameTeamDeathmatch, 4},
                         Case{eGameSearchAndDestroy, 4}, Case{eGameCaptureTheFlag, 2}}) {
        SCOPED_TRACE(testing::Message() << "game type " << c.gameType << ", size " << c.sizeOption);
        ASSERT_NO_FATAL_FAILURE(Start(c.gameType, c.sizeOption));
        const std::vector<const DemoMatchPickup*> expected = PickupsOf(c.gameType, c.sizeOption);
        cNetPickupManager& pickups = GetNetPickupManager();
        EXPECT_EQ(pickups.count(), static_cast<int>(expected.size()));
        EXPECT_EQ(pickups.levelPickupCount(), static_cast<int>(expected.size()));
        // Slots from 0 up, in the order the level's triggers hear the game start.
        std::vector<bool> seen(expected.size(), false);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            cNetPickupEntity* e = GetNetPickupEntities().entity(static_cast<int>(i));
            ASSERT_NE(e, nullptr) << "slot " << i;
            EXPECT_EQ(e->slot(), static_cast<int>(i));
            const RwV3d* at = e->GetPosition();
            ASSERT_NE(at, nullptr);
            std::size_t n = 0;
            while (n < expected.size() && std::fabs(at->x - expected[n]->at[0]) > 0.5f) ++n;
            ASSERT_LT(n, expected.size()) << "slot " << i << " at x " << at->x;
            EXPECT_FALSE(seen[n]);
            seen[n] = true;
            EXPECT_EQ(e->GetType(), static_cast<int>(expected[n]->type));
            EXPECT_NEAR(at->z, expected[n]->at[2], 0.5f);
        }
        EXPECT_EQ(GetNetPickupEntities().entity(static_cast<int>(expected.size())), nullptr);
        TearDown();
    }
}

// What another console says of a slot reaches the entity standing in it:
// a taken one goes, a swap leaves the new weapon in the old one's place;
// the level's end takes them all out of their slots.
TEST_F(MatchObjectsTest, TheOtherConsolesTakeDropAndSwapTheSlotsEntities) {
    ASSERT_NO_FATAL_FAILURE(Start(eGameTeamDeathmatch, 4));
    GetNetGameFlow().setState(NET_GAME_STATE_GAME);
    cNetPickupManager& pickups = GetNetPickupManager();
    const int before = pickups.count();
    ASSERT_GE(before, 3);
    GameEntity* taken = GetNetPickupEntities().entity(1);
    ASSERT_NE(taken, nullptr);
    const EntityHandle takenHandle = taken->GetHandle();
    sNetPickupTaken take;
    take.slot = 1;
    Deliver(take, 1);
    EXPECT_EQ(EntityFromHandleValue(takenHandle), nullptr) << "the taken pickup is gone";
    EXPECT_EQ(GetNetPickupEntities().entity(1), nullptr);
    EXPECT_EQ(pickups.count(), before - 1);

    sNetPickupAmmo swap;
    swap.slot = 0;
    swap.type = 88;
    swap.ammo = 3;
    const RwV3d was = *GetNetPickupEntities().entity(0)->GetPosition();
    Deliver(swap, 1);
    cNetPickupEntity* swapped = GetNetPickupEntities().entity(0);
    ASSERT_NE(swapped, nullptr);
    EXPECT_EQ(swapped->GetType(), 88);
    EXPECT_EQ(swapped->m_info.amount, 3);
    EXPECT_NEAR(swapped->GetPosition()->x, was.x, 0.5f);
    EXPECT_EQ(pickups.count(), before - 1);

    const EntityHandle swappedHandle = swapped->GetHandle();
    m_level.reset();
    EXPECT_EQ(EntityFromHandleValue(swappedHandle), nullptr);
    EXPECT_EQ(pickups.count(), 0) << "the pickups that went with the level left their slots";
}

// The first frame in play puts the local player into the spectate mode:
// the game's HUD takes its spectating mode (its shade bands).
TEST_F(MatchObjectsTest, TheSpectateModeTurnsTheHudToItsSpectatingMode) {
    ASSERT_NO_FATAL_FAILURE(Start(eGameDeathmatch, 4));
    Hud* hud = DisplayManager::Get().GetHud();
    ASSERT_NE(hud, nullptr);
    GetNetGameFlow().setState(NET_GAME_STATE_GAME);
    RunningDemoFrame();
    EXPECT_EQ(GetNetGameSession().localPlayerMode(), 3);
    EXPECT_EQ(hud->HudMode(), 1);
    EXPECT_EQ(GetLevelShell().HudMode(), 1);
}

// A bomb site's objective follows the site's state as the host applies a
// client's plant and defuse: unmarked while planting (its nag running),
// active while planted and defused, cleared and quiet once defused.
TEST_F(MatchObjectsTest, ABombSitesObjectiveMarksAndNagFollowTheSite) {
    ASSERT_NO_FATAL_FAILURE(Start(eGameSearchAndDestroy, 4));
    GetNetGameFlow().setState(NET_GAME_STATE_GAME);
    // The disc's site A, declared by its own script as the game started.
    Trigger* site = GetNetBombObjectives().site(0);
    ASSERT_NE(site, nullptr) << m_level->Log().Text();
    EXPECT_EQ(GetNetBombObjectives().findSiteOfTrigger(site), 0);
    EXPECT_NEAR(site->Position().x, kDemoBombSiteAt[0][0], 0.5f);
    const int slot = ObjectiveManager::SlotOf(site->NameId());
    ASSERT_GE(slot, 0) << "the site's objective";
    ASSERT_NE(site->GetAIObject(), nullptr);
    CallNative("DeclareBombSite", site->GetAIObject()->GetStateMachine()->m_handle, {IntToCell(0)});
    int objectives = 0;
    for (int i = 0; i < ObjectiveManager::kSlots; ++i)
        if (ObjectiveManager::Slot(i).asset && ObjectiveManager::Slot(i).asset->id == site->NameId()) ++objectives;
    EXPECT_EQ(objectives, 1) << "a site declared again keeps its one objective";
    auto marks = [&] { return ObjectiveManager::Slot(slot).flags & (2u | 4u | 128u); };
    auto nagging = [&] { return ObjectiveManager::Slot(slot).nagCountdown > 0.0f; };

    sNetBombState m;
    m.slot = 0;
    m.state = 2;
    m.player = 1;
    Deliver(m, 1);
    ASSERT_EQ(GetNetGameSession().bombTable().record(0).state, 2);
    EXPECT_EQ(marks(), 0u);
    EXPECT_TRUE(nagging());
    m.state = 3;
    m.x = 600.0f;
    Deliver(m, 1);
    ASSERT_EQ(GetNetGameSession().bombTable().record(0).state, 3);
    EXPECT_EQ(marks(), 2u) << "armed: active";
    EXPECT_TRUE(nagging());
    m.state = 4;
    Deliver(m, 1);
    ASSERT_EQ(GetNetGameSession().bombTable().record(0).state, 4);
    EXPECT_EQ(marks(), 2u) << "being defused: still active";
    m.state = 0;
    Deliver(m, 1);
    ASSERT_EQ(GetNetGameSession().bombTable().record(0).state, 0);
    EXPECT_EQ(marks(), 0u) << "defused";
    EXPECT_FALSE(nagging());
    GetNetGameSession().bombTable().reset();
    GetNetBombObjectives().reset();
}

// A flag base's objective in a capture-the-flag game: added when the round
// makes the flags, aimed at the base while the flag is home and at the flag
// with its nag running once a client takes it and drops it.
TEST_F(MatchObjectsTest, AFlagBasesObjectiveFollowsItsFlag) {
    ASSERT_NO_FATAL_FAILURE(Start(eGameCaptureTheFlag, 4));
    GetNetGameFlow().setState(NET_GAME_STATE_GAME);
    cNetFlagStateTable& flags = GetNetGameSession().flagTable();
    int slots[2] = {};
    for (int flag = 0; flag < 2; ++flag) {
        slots[flag] = ObjectiveManager::SlotOf(GodKey(kDemoFlagBaseKeys[flag]));
        ASSERT_GE(slots[flag], 0) << "flag " << flag << "'s base objective";
        GameEntity* entity = flags.flagEntity(flag);
        ASSERT_NE(entity, nullptr) << "the base made flag " << flag;
        EXPECT_NEAR(entity->GetPosition()->x, kDemoFlagBaseAt[flag][0], 0.5f);
        EXPECT_EQ(ObjectiveManager::Slot(slots[flag]).targetKind, 0) << "home: the base";
        EXPECT_LE(ObjectiveManager::Slot(slots[flag]).nagCountdown, 0.0f);
    }
    const ObjectiveSlot& blue = ObjectiveManager::Slot(slots[0]);
    sNetFlagState m;
    m.flag = 0;
    m.state = 1;
    m.player = 1;
    Deliver(m, 1);
    ASSERT_EQ(flags.record(0).state, 1);
    EXPECT_EQ(blue.targetKind, 1) << "carried: the flag";
    EXPECT_EQ(blue.targetEntity, flags.flagEntity(0)->GetHandle());
    EXPECT_GT(blue.nagCountdown, 0.0f);
    m.state = 2;
    m.x = 600.0f;
    m.z = 200.0f;
    Deliver(m, 1);
    ASSERT_EQ(flags.record(0).state, 2);
    EXPECT_EQ(blue.targetKind, 1) << "dropped: the flag";
    EXPECT_GT(blue.nagCountdown, 0.0f);
    EXPECT_EQ(ObjectiveManager::Slot(slots[1]).targetKind, 0) << "the other flag stays home";
}

// The demo's pad walks the player off the crate, hurt by the drop, onto a
// match's health pickup: he takes it, its slot empties here and the other
// console hears of it (message 16).
TEST_F(MatchObjectsTest, TheLocalPlayerTakesAMatchPickupAndTheOthersHearOfIt) {
    ASSERT_NO_FATAL_FAILURE(Start(eGameTeamDeathmatch, 4));
    GetNetGameFlow().setState(NET_GAME_STATE_GAME);
    for (int frame = 0; frame < 60 && !FrameStep::Player(); ++frame) RunningDemoFrame();
    ASSERT_NE(FrameStep::Player(), nullptr);
    int slot = -1;
    for (int i = 0; i < kNetPickupSlots && slot < 0; ++i)
        if (cNetPickupEntity* e = GetNetPickupEntities().entity(i);
            e && e->GetType() == 75 && std::fabs(e->GetPosition()->z - kDemoMatchPickupList[2].at[2]) < 1.0f)
            slot = i;
    ASSERT_GE(slot, 0) << "the health pickup on the walk";
    const int before = GetNetPickupManager().count();
    const std::uint32_t queued = m_game.packetEngine()->queueLength(1);

    const std::uint32_t start = PadStandInFrame() + 1;
    std::vector<PadDeviceChange> changes;
    std::string error;
    ASSERT_TRUE(PadScriptParse(DemoPadScript(start), &changes, &error)) << error;
    PadStandInSetSchedule(std::move(changes));
    while (PadStandInFrame() < start + kDemoPadWalkTo + 60) RunningDemoFrame();
    PadStandInSetSchedule({});
    EXPECT_EQ(GetNetPickupEntities().entity(slot), nullptr);
    EXPECT_FALSE(GetNetPickupManager().slot(slot).used);
    EXPECT_EQ(GetNetPickupManager().count(), before - 1);
    EXPECT_GE(m_game.packetEngine()->queueLength(1), queued + 1) << "message 16 to player 1";
}

// The local player of team 2 stands at the red flag: he takes it, the flag
// is marked as his (entity flag 21) and the red base's objective points at
// him; a client's drop of the blue flag sets it falling.
TEST_F(MatchObjectsTest, TheLocalCarrierIsTheFlagsMarkAndADroppedFlagFalls) {
    ASSERT_NO_FATAL_FAILURE(Start(eGameCaptureTheFlag, 4));
    GetNetGameFlow().setState(NET_GAME_STATE_GAME);
    cNetGameSession& session = GetNetGameSession();
    session.status().setTeam(0, 2);
    session.status().setTeam(1, 4);
    cNetFlagStateTable& flags = session.flagTable();
    for (int frame = 0; frame < 60 && !FrameStep::Player(); ++frame) RunningDemoFrame();
    PlayerEntity* player = FrameStep::Player();
    ASSERT_NE(player, nullptr);
    for (int flag = 0; flag < 2; ++flag) {
        ASSERT_NE(flags.flagEntity(flag), nullptr);
        EXPECT_TRUE(flags.flagEntity(flag)->HasState(eEntityMoving)) << "a new flag settles";
        EXPECT_FALSE(flags.flagEntity(flag)->Flag2(eFlag2Secondary21));
    }
    // His eye as high above the flag as it stands above the ground.
    const RwV3d red{kDemoFlagBaseAt[1][0], kDemoFlagBaseAt[1][1] + player->m_eyeHeight, kDemoFlagBaseAt[1][2]};
    player->SetPosition(&red);
    for (int frame = 0; frame < 10 && flags.record(1).state != 1; ++frame) RunningDemoFrame();
    ASSERT_EQ(flags.record(1).state, 1) << "near the enemy flag he takes it";
    EXPECT_EQ(flags.record(1).carrier, 0);
    EXPECT_STREQ(flags.lastText(), "MW_CTF_GOTRED");
    RunningDemoFrame();
    EXPECT_TRUE(flags.flagEntity(1)->Flag2(eFlag2Secondary21)) << "the flag he carries";
    EXPECT_FALSE(flags.flagEntity(0)->Flag2(eFlag2Secondary21));
    const ObjectiveSlot& redObjective = ObjectiveManager::Slot(ObjectiveManager::SlotOf(GodKey(kDemoFlagBaseKeys[1])));
    EXPECT_EQ(redObjective.targetKind, 1);
    EXPECT_EQ(redObjective.targetEntity, player->GetHandle()) << "carried: the carrier";

    sNetFlagState m;
    m.flag = 0;
    m.state = 1;
    m.player = 1;
    Deliver(m, 1);
    ASSERT_EQ(flags.record(0).state, 1);
    m.state = 2;
    m.x = 600.0f;
    m.y = 40.0f;
    m.z = 200.0f;
    flags.flagEntity(0)->ClearState(eEntityMoving | eEntityWorldCollision);
    Deliver(m, 1);
    ASSERT_EQ(flags.record(0).state, 2);
    EXPECT_TRUE(flags.flagEntity(0)->HasState(eEntityMoving | eEntityWorldCollision)) << "dropped: it falls";
    EXPECT_NEAR(flags.flagEntity(0)->GetPosition()->x, 600.0f, 0.5f);
}

// With the sides swapped the two flags' homes are exchanged once (a flag
// dropped at the origin goes to the other base, a base stands for the other
// flag) and exchanged back when the swap ends.
TEST_F(MatchObjectsTest, SwappedSidesExchangeTheFlagsHomesOnceAndBack) {
    ASSERT_NO_FATAL_FAILURE(Start(eGameCaptureTheFlag, 4));
    GetNetGameFlow().setState(NET_GAME_STATE_GAME);
    cNetGameSession& session = GetNetGameSession();
    session.status().setTeam(1, 4);
    cNetFlagStateTable& flags = session.flagTable();
    Trigger* blueBase = flags.base(0);
    ASSERT_NE(blueBase, nullptr);
    GetNetGameFlow().setSidesSwapped(true);
    sNetFlagState m;
    m.flag = 0;
    m.state = 1;
    m.player = 1;
    Deliver(m, 1);
    m.state = 2;
    Deliver(m, 1);
    ASSERT_EQ(flags.record(0).state, 2);
    EXPECT_TRUE(flags.homesSwapped());
    EXPECT_NEAR(flags.flagEntity(0)->GetPosition()->x, kDemoFlagBaseAt[1][0], 0.5f) << "home is the other base";
    EXPECT_EQ(flags.flagIndexOfBase(blueBase), 1);
    // A second change while swapped exchanges nothing again.
    m.state = 1;
    Deliver(m, 1);
    m.state = 2;
    Deliver(m, 1);
    EXPECT_NEAR(flags.flagPosition(0).x, kDemoFlagBaseAt[1][0], 0.5f);
    GetNetGameFlow().setSidesSwapped(false);
    session.status().setTeam(1, 2);
    m.state = 0;
    Deliver(m, 1);
    ASSERT_EQ(flags.record(0).state, 0) << "returned by its own team";
    EXPECT_FALSE(flags.homesSwapped());
    EXPECT_NEAR(flags.flagEntity(0)->GetPosition()->x, kDemoFlagBaseAt[0][0], 0.5f) << "home again";
    EXPECT_EQ(flags.flagIndexOfBase(blueBase), 0);
}

// A deathmatch avatar takes faction 18, whose side bit is bit 1: its team
// queries read the kind word's two side bits the other way round, so it is
// its own friend and no marked enemy.
TEST_F(MatchAvatarsTest, ADeathmatchAvatarsTeamQueriesReadItsFaction) {
    ASSERT_NO_FATAL_FAILURE(StartMatch(eGameDeathmatch, 0b11));
    cNetSoldier* avatar = Avatar();
    EXPECT_EQ(avatar->KindWord(), cNetSoldier::kTeam4Faction);
    EXPECT_EQ(avatar->IsFriendly(avatar), 1);
    EXPECT_EQ(avatar->IsMarked(avatar), 0);
    NetSoldierEntity* puppet = SpawnPuppet(1, 2);
    ASSERT_NE(puppet, nullptr) << m_level->Log().Text();
    const std::uint32_t kind = puppet->KindWord();
    puppet->SetKindWord((kind & ~3u) | 1u);
    EXPECT_EQ(avatar->IsFriendly(puppet), 0) << "bit 0 alone: not of his side";
    EXPECT_EQ(avatar->IsMarked(puppet), 1);
    puppet->SetKindWord(kind);
}

// Ten of the local player's bullets on one remote soldier in one frame go
// out as one report to the victim (id 1, guaranteed) and one to the others
// (id 2), their damage summed and held to 500; the hits of the next fifth
// of a second wait for its end and go out together.
TEST_F(MatchAvatarsTest, TenHitsAreOneReportEachWayAndTheNextWaitAFifthOfASecond) {
    ASSERT_NO_FATAL_FAILURE(StartMatch(eGameDeathmatch, 0b111));
    NetSoldierEntity* puppet = SpawnPuppet(1, 2);
    ASSERT_NE(puppet, nullptr) << m_level->Log().Text();
    for (int i = 0; i < 15; ++i) RunningDemoFrame();
    const std::uint32_t guaranteed = m_game.packetEngine()->queueLength(1);
    const auto reports = [&] {
        const std::string log = m_level->Log().Text();
        int n = 0;
        for (std::size_t at = 0; (at = log.find("Local player shot player 1", at)) != std::string::npos; ++at) ++n;
        return n;
    };
    const int before = reports();
    HitRecord hit;
    hit.shooter = Avatar();
    hit.hitBox = 9;  // outside the shell's zones: full damage
    hit.damage = 80.0f;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(puppet->OnHitByBullet(&hit), 1);
    EXPECT_EQ(puppet->hitToVictim().damage, 500.0f) << "800 summed, held to 500";
    RunningDemoFrame();
    EXPECT_FALSE(puppet->hitPending());
    EXPECT_EQ(reports(), before + 1);
    EXPECT_EQ(m_game.packetEngine()->queueLength(1), guaranteed + 1) << "id 1 to the victim";
    // Three more hits over the next frames: held until 0.2 s after the report.
    for (int i = 0; i < 3; ++i) {
        puppet->OnHitByBullet(&hit);
        RunningDemoFrame();
    }
    EXPECT_TRUE(puppet->hitPending());
    EXPECT_EQ(reports(), before + 1);
    for (int i = 0; i < 12; ++i) RunningDemoFrame();
    EXPECT_FALSE(puppet->hitPending());
    EXPECT_EQ(reports(), before + 2) << "one report for the three";
    EXPECT_EQ(m_game.packetEngine()->queueLength(1), guaranteed + 2);
    HitRecord other = hit;
    other.shooter = puppet;
    EXPECT_EQ(puppet->OnHitByBullet(&other), 0) << "another's bullet reaches him through his console";
}

// The host pulls the trigger at a remote soldier standing 250 ahead of
// him: the rifle a respawn hands out fires, and its bullets reach the
// soldier, who reports the hit. Before, the match's rifle had no
// definition on the disc (no clip) and the level's grenade slot naming
// the same rifle left it two rounds.
TEST_F(MatchAvatarsTest, TheHostsPullsOfTheTriggerHitTheSoldierFacingHim) {
    ASSERT_NO_FATAL_FAILURE(StartMatch(eGameDeathmatch, 0b11));
    cNetSoldier* avatar = Avatar();
    NetSoldierEntity* puppet = SpawnPuppet(1, 2);
    ASSERT_NE(puppet, nullptr) << m_level->Log().Text();
    const RwV3d eye = *avatar->GetPosition();
    const RwV3d ahead{eye.x + 250.0f, eye.y - avatar->m_eyeHeight, eye.z};
    const std::uint16_t sections[4] = {};
    const std::uint32_t start = PadStandInFrame() + 1;
    std::string script;
    for (int k = 0; k < 4; ++k)
        script += std::to_string(start + 10 + 40 * k) + " 0 r1\n" + std::to_string(start + 30 + 40 * k) + " 0 -\n";
    std::vector<PadDeviceChange> changes;
    std::string error;
    ASSERT_TRUE(PadScriptParse(script, &changes, &error)) << error;
    PadStandInSetSchedule(std::move(changes));
    int reported = 0;
    for (int frame = 0; frame < 200; ++frame) {
        // His console keeps telling where he stands.
        puppet->applyState(ahead, -90.0f, RwV3d{0.0f, 0.0f, 0.0f}, 0.0f, 0, 0, 0, sections);
        RunningDemoFrame();
        if (puppet->hitPending()) ++reported;
    }
    PadStandInSetSchedule({});
    const std::string log = m_level->Log().Text();
    EXPECT_NE(log.find("player 0: weapon 8 fired"), std::string::npos) << log.substr(log.size() > 20000 ? log.size() - 20000 : 0);
    EXPECT_GT(reported, 0);
    EXPECT_NE(log.find("Local player shot player 1"), std::string::npos);
}

// An attacker who walks up to idle site A (the site's script tells the
// rules he stands there) is offered the plant (icon 10) over the HUD's own
// choice; away from it, nothing.
TEST_F(MatchAvatarsTest, AnAttackerAtAnIdleSiteIsOfferedThePlant) {
    ASSERT_NO_FATAL_FAILURE(StartMatch(eGameSearchAndDestroy, 0b11, 2));
    cNetGameSession& session = GetNetGameSession();
    ASSERT_EQ(session.status().get(0), 2) << "the attackers";
    cNetSoldier* avatar = Avatar();
    ASSERT_NE(GetNetBombObjectives().site(0), nullptr);
    Hud* hud = DisplayManager::Get().GetHud();
    ASSERT_NE(hud, nullptr);
    // Well away from both sites, then at site A.
    const RwV3d away{kDemoBombSiteAt[0][0], kDemoBombSiteAt[0][1] + avatar->m_eyeHeight, kDemoBombSiteAt[0][2] - 400.0f};
    const RwV3d atSite{kDemoBombSiteAt[0][0], kDemoBombSiteAt[0][1] + avatar->m_eyeHeight, kDemoBombSiteAt[0][2]};
    avatar->SetPosition(&away);
    for (int frame = 0; frame < 10 && GetNetLocalObjectives().bombSite() >= 0; ++frame) RunningDemoFrame();
    RunningDemoFrame();
    EXPECT_NE(hud->ActionIconKind(), 10);
    avatar->SetPosition(&atSite);
    for (int frame = 0; frame < 10 && GetNetLocalObjectives().bombSite() != 0; ++frame) RunningDemoFrame();
    ASSERT_EQ(GetNetLocalObjectives().bombSite(), 0) << "the site's script finds him there";
    RunningDemoFrame();
    EXPECT_EQ(hud->ActionIconKind(), 10) << "the plant is offered";
    EXPECT_EQ(GetNetLocalObjectives().actionIcon(), 10);
    avatar->SetPosition(&away);
    for (int frame = 0; frame < 10 && GetNetLocalObjectives().bombSite() == 0; ++frame) RunningDemoFrame();
    RunningDemoFrame();
    EXPECT_EQ(GetNetLocalObjectives().actionIcon(), 0) << "left the site";
    GetNetLocalObjectives().reset();
}

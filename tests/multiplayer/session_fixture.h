#pragma once
// The session over a placeholder network game: hosting (or a client) with
// the players a test names, the flow reset, the recorded calls cleared.
// Everything is given back at the end.

#include "multiplayer/net_game_calls.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/net_load_keep_alive.h"
#include "multiplayer/net_message_rows.h"
#include "multiplayer/net_player_state.h"
#include "multiplayer/placeholder_net_game.h"
#include "multiplayer/pickups/net_pickup_manager.h"
#include "multiplayer/spawning/net_spawn_points.h"
#include "core/bit_stream.h"
#include "framework/run_state.h"
#include "levelobjects/level/level_shell.h"
#include "platform/kernel/clock_source.h"
#include "render/fade.h"
#include "tnet/game_message_table.h"
#include "tnet/net_messenger.h"
#include "tnet/net_time.h"
#include "tnet/net_warn.h"
#include "tnet/packet_engine.h"

#include <gtest/gtest.h>

#include <vector>

// A local avatar that stands where a test puts it.
class StandingAvatar final : public cNetLocalAvatar {
public:
    void sample(std::int32_t) override {}
    const RwV3d& getPosition() override { return position; }
    const RwV3d& getVelocity() override { return velocity; }
    float getHeading() override { return 0; }
    float getPitch() override { return 0; }
    int getStanceCode() override { return 0; }
    int getWeapon() override { return 0; }
    bool isFiring() override { return false; }
    bool getWeaponPosture() override { return false; }
    bool isWeaponEmpty() override { return false; }
    bool isGrenadeInHand() override { return false; }
    bool isInState1() override { return false; }
    bool isOnLadder() override { return false; }
    bool isReloading() override { return false; }
    bool isOnFoot() override { return true; }
    void onBulletHit(const void*) override {}
    void setPlayerIndex(int) override {}
    RwV3d position{};
    RwV3d velocity{};
};

class SessionTest : public testing::Test {
protected:
    void SetUp() override {
        NetWarnSetEnabled(false);
        ClockSourceSetMode(ClockMode::Virtual);
        ClockSourceAdvance(kBusClockHz);  // the network clock is past 0
        session().start();
        session().setConnectionCheck(false);
        session().status().reset();
        session().clearScores();
        NetClearCalls();
        NetClearReceivedGameMessages();
        RecordingShell().Reset();
        ClearPlayerStateSequences();
        ClearMatchTables();
    }
    void TearDown() override {
        // The tests' avatars are gone by now: only the links are cleared.
        for (int i = 0; i < 16; ++i) {
            GetNetPlayerState(i).source = nullptr;
            GetNetPlayerState(i).sink = nullptr;
            GetNetPlayerState(i).spectator = nullptr;
            GetNetPlayerState(i).reset();
        }
        session().useNetGame(nullptr);
        cNetLoadKeepAlive::stop();
        session().stop();
        session().setConnectionCheck(true);
        GetNetGameFlow().reset();
        ClearPlayerStateSequences();
        SetFadeCallback(nullptr, 0);
        SetFadeCallback(nullptr, 1);
        ResetFades();
        RunState = 0;
        NetClearCalls();
        ClearMatchTables();
        NetWarnSetEnabled(true);
    }

    // The match's tables: scores, objectives, the vote, pickups, spawn points.
    static void ClearMatchTables() {
        session().clearScores();
        session().vote().reset();
        session().bombTable().reset();
        session().flagTable().reset();
        session().setGameType(eGameDeathmatch);
        session().setAvatarMaker(nullptr);
        GetNetPickupManager().setMaker(nullptr);
        GetNetPickupManager().clearAll();
        GetNetSpawnPoints().resetSets();
        GetLevelShell().SetHudMode(0);
    }

    static cNetGameSession& session() { return GetNetGameSession(); }
    static cNetGameFlow& flow() { return GetNetGameFlow(); }

    void host(std::uint16_t players = 0b11) {
        game.startHosting();
        game.setPlayers(players, 0);
        session().useNetGame(&game, true);
    }
    void client(std::uint16_t players = 0b11, int local = 1) {
        game.startAsClient();
        game.setPlayers(players, local);
        session().useNetGame(&game, false);
    }

    // Guaranteed messages queued so far, and the newest one's id and mask.
    std::uint32_t queued() { return game.packetEngine()->queueLength(1); }
    int newestId() {
        const cGuaranteedRecord* r = game.packetEngine()->newestGuaranteed();
        return r ? static_cast<int>(cBitStream::GetBits(r->copy, 0, 6)) : -1;
    }
    std::uint16_t newestMask() {
        const cGuaranteedRecord* r = game.packetEngine()->newestGuaranteed();
        return r ? r->players : 0;
    }

    // A message as a peer sends it: its id and fields.
    template <class M>
    static std::vector<std::uint8_t> Frame(M& m, std::uint32_t* bits = nullptr) {
        std::vector<std::uint8_t> bytes(1100);
        cBitStream s(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        s.WriteRanged(m.getId(0), 0, kGameMessageIdMax);
        m.pack(s);
        if (bits) *bits = s.Position();
        bytes.resize((s.Position() + 7) / 8);
        return bytes;
    }
    template <class M>
    static void Deliver(M& m, int from, std::uint32_t seq = 1) {
        std::vector<std::uint8_t> bytes = Frame(m);
        cBitStream s(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        DispatchGameMessage(seq, from, s);
    }
    // Runs the fade to its end (its callback fires).
    static void FinishFade() {
        for (int i = 0; i < 120; ++i) UpdateFade(1.0f);
    }

    cPlaceholderNetGame game;
};

// Virtual time forward by ms milliseconds.
inline void AdvanceMs(std::uint32_t ms) { ClockSourceAdvance(kBusClockHz / 1000 * ms); }

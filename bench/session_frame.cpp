// One host frame of a 16-player session: 15 remote records smoothing, the
// local record's change test, and 30 received player states dispatched
// through the message table and unpacked; beside a plain baseline that
// reads the same 30 states field by field with the bit stream and moves
// each player by a straight lerp.

#include "bench_still_avatar.h"
#include "core/bit_stream.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/net_player_state.h"
#include "multiplayer/placeholder_net_game.h"
#include "platform/kernel/clock_source.h"
#include "tnet/game_message_table.h"
#include "tnet/net_time.h"
#include "tnet/net_warn.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kStates = 30;

// The 30 states as they arrive: two for each remote player.
struct Frames {
    Frames() {
        for (int n = 0; n < kStates; ++n) {
            cNetPlayerState sender;
            sender.position = {100.0f + n, 50, -20.0f * n};
            sender.velocity = {1, 0, -1};
            sender.heading = 3.0f * n;
            std::uint8_t* at = bytes[n];
            cBitStream w(at, sizeof bytes[n]);
            w.WriteRanged(0, 0, kGameMessageIdMax);
            sender.message(1)->pack(w);
        }
    }
    std::uint8_t bytes[kStates][40] = {};
};

void BM_SessionHostFrame(benchmark::State& state) {
    NetWarnSetEnabled(false);
    ClockSourceSetMode(ClockMode::Virtual);
    cNetGameSession& session = GetNetGameSession();
    session.start();
    session.setConnectionCheck(false);
    cPlaceholderNetGame game;
    game.startHosting();
    game.setPlayers(0xFFFF, 0);
    session.useNetGame(&game, true);
    GetNetGameFlow().setState(NET_GAME_STATE_GAME);
    bench::StillAvatar local;
    session.setLocalAvatar(&local);
    for (int i = 1; i < 16; ++i) session.requestPuppet(i, 2);
    const Frames frames;
    // Each run starts its stamps afresh, so none of its states is stale.
    ClearPlayerStateSequences();
    std::uint32_t stamp = 0;
    for (auto _ : state) {
        ClockSourceAdvance(kBusCyclesPerFrame);
        ++stamp;
        for (int n = 0; n < kStates; ++n) {
            cBitStream s(const_cast<std::uint8_t*>(frames.bytes[n]), sizeof frames.bytes[n]);
            DispatchGameMessage(stamp * 2 + static_cast<std::uint32_t>(n / 15), 1 + n % 15, s);
        }
        const auto now = static_cast<std::int32_t>(GetNetTimeMs());
        for (int i = 0; i < 16; ++i) GetNetPlayerState(i).update(now);
        benchmark::DoNotOptimize(GetNetPlayerState(7).shownPosition);
    }
    session.setLocalAvatar(nullptr);
    session.useNetGame(nullptr);
    session.stop();
    state.counters["states"] = benchmark::Counter(kStates);
}

// The same states read field by field, each player lerped halfway.
void BM_PlainStatesLerp(benchmark::State& state) {
    const Frames frames;
    struct Plain {
        float p[3], v[3], heading, pitch;
        std::uint32_t stance, weapon, flags, sections[4];
        float shown[3];
    } players[16] = {};
    for (auto _ : state) {
        for (int n = 0; n < kStates; ++n) {
            cBitStream s(const_cast<std::uint8_t*>(frames.bytes[n]), sizeof frames.bytes[n]);
            if (s.ReadRanged(0, kGameMessageIdMax) != 0) continue;
            Plain& r = players[1 + n % 15];
            for (float& f : r.p) f = s.ReadFloat();
            for (float& f : r.v) f = s.ReadFloat();
            r.heading = s.ReadFloat();
            r.pitch = s.ReadFloat();
            r.stance = s.ReadBits(8);
            r.weapon = s.ReadBits(8);
            r.flags = s.ReadBits(7);
            for (std::uint32_t& x : r.sections) x = s.ReadBits(5);
        }
        for (Plain& r : players)
            for (int k = 0; k < 3; ++k) r.shown[k] += (r.p[k] - r.shown[k]) * 0.5f;
        benchmark::DoNotOptimize(players);
    }
    state.counters["states"] = benchmark::Counter(kStates);
}

}  // namespace

BENCHMARK(BM_SessionHostFrame);
BENCHMARK(BM_PlainStatesLerp);

BENCHMARK_MAIN();

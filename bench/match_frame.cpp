// One host frame of a 16-player capture-the-flag match: 15 received player
// states dispatched and the 15 puppets' records applied, 4 bullet hits from
// the clients, both objective tables and the vote stepped, and 15 spawn
// choices over a set of 150 points; beside a bare loop of the same shape
// (15 matrices made from the states, 150 x 15 squared distances with the
// farthest point kept).

#include "bench_still_avatar.h"
#include "core/bit_stream.h"
#include "multiplayer/net_flow_messages.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_messages.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/net_player_state.h"
#include "multiplayer/placeholder_net_game.h"
#include "multiplayer/spawning/net_spawn_points.h"
#include "platform/kernel/clock_source.h"
#include "platform/rw/rw_matrix.h"
#include "tnet/game_message_table.h"
#include "tnet/net_time.h"
#include "tnet/net_warn.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <vector>

namespace {

constexpr int kRemotes = 15;
constexpr int kHits = 4;
constexpr int kPoints = cNetSpawnPoints::kPointsPerSet;
constexpr double kFrameSeconds = 1.0 / 60.0;

// CPU time charged to the calling thread, so time spent waiting or in other threads is left out of
// the measured frame.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What arrives in a frame: a state from each remote player and four hits.
struct Inbox {
    // Packs the messages once with the game's own writers, so the timed loop pays for reading them
    // and not for building them. Each buffer holds the message id, ranged up to kGameMessageIdMax,
    // and then the body.
    Inbox() {
        for (int n = 0; n < kRemotes; ++n) {
            cNetPlayerState sender;
            sender.position = {100.0f + 40.0f * n, 0, -30.0f * n};
            sender.velocity = {1, 0, -1};
            sender.heading = 20.0f * n;
            cBitStream w(states[n], sizeof states[n]);
            w.WriteRanged(0, 0, kGameMessageIdMax);
            sender.message(1)->pack(w);
            // Kept beside the packed bytes so that the spawn choices and the bare loop work from
            // the same numbers without unpacking anything.
            positions[n] = sender.position;
            headings[n] = sender.heading;
        }
        for (auto& bytes : hits) {
            sNetBulletHitLocal hit;
            hit.setDamage(0.0f);
            cBitStream w(bytes, sizeof bytes);
            w.WriteRanged(static_cast<std::uint32_t>(hit.getId(0)), 0, kGameMessageIdMax);
            hit.pack(w);
        }
    }
    std::uint8_t states[kRemotes][40] = {};
    std::uint8_t hits[kHits][16] = {};
    RwV3d positions[kRemotes]{};
    float headings[kRemotes]{};
};

// A team's set of 150 points on a grid.
struct SpawnGrid {
    SpawnGrid() {
        for (int i = 0; i < kPoints; ++i) {
            sNetSpawnPointInfo& p = points[i];
            // The masks have to agree with the benchmark's calls: the same game type and size 4 go
            // to addSpawnPoint, and team 2 is what findSet is asked for.
            p.gameTypeMask = eGameCaptureTheFlag;
            p.sizeMask = 4;
            p.teamMask = 2;
            RwMatrixSetIdentity(&p.matrix);
            // Fifteen columns 200 apart, filled row by row: point 37 has column 7 and row 2, so it
            // lies at x 1400, z 400.
            p.matrix.pos = RwV3d{static_cast<float>(i % 15) * 200.0f, 0, static_cast<float>(i / 15) * 200.0f};
        }
    }
    sNetSpawnPointInfo points[kPoints];
};

// Takes the CPU seconds summed over the whole run. A mean of 1/600 second a frame, for example,
// gives a frame share of 10 percent.
void ShareCounters(benchmark::State& state, double seconds) {
    const double perFrame = seconds / static_cast<double>(state.iterations());
    // The console's frame is a sixtieth of a second (CPU time).
    state.counters["frame_share_percent"] = perFrame / kFrameSeconds * 100.0;
    state.counters["remotes"] = kRemotes;
    state.counters["points"] = kPoints;
}

// The session, flow and spawn sets are reached through global getters, so everything set up here
// is taken down again after the loop. The library may call this function several times while it
// settles the iteration count.
void BM_MatchHostFrame(benchmark::State& state) {
    NetWarnSetEnabled(false);
    ClockSourceSetMode(ClockMode::Virtual);
    cNetGameSession& session = GetNetGameSession();
    session.start();
    session.setConnectionCheck(false);
    cPlaceholderNetGame game;
    game.startHosting();
    // Sixteen bits set: the host as player 0 and the remotes as players 1 to 15.
    game.setPlayers(0xFFFF, 0);
    session.useNetGame(&game, true);
    session.setGameType(eGameCaptureTheFlag);
    session.setSessionSizeOption(4);
    GetNetGameFlow().setState(NET_GAME_STATE_GAME);
    bench::StillAvatar local;
    session.setLocalAvatar(&local);
    for (int i = 1; i <= kRemotes; ++i) session.requestPuppet(i, i % 2 ? 2 : 4);
    const Inbox inbox;
    // addSpawnPoint is handed pointers into this grid, so it has to live until the resetSets call
    // after the loop.
    SpawnGrid grid;
    cNetSpawnPoints& spawns = GetNetSpawnPoints();
    spawns.resetSets();
    for (sNetSpawnPointInfo& p : grid.points) spawns.addSpawnPoint(&p, eGameCaptureTheFlag, 4);
    const int set = spawns.findSet(2, -1);
    // No return is needed: after SkipWithError the loop makes no pass, and the teardown still
    // runs.
    if (set < 0) state.SkipWithError("the spawn points made no set");
    sNetSpawnPlayer players[kRemotes];
    for (int n = 0; n < kRemotes; ++n) players[n] = sNetSpawnPlayer{inbox.positions[n], n % 2 ? 2 : 4};
    session.vote().localVoteCall(0, 3);
    // The stamp starts again from 0 on every call of this function, so the sequences kept from an
    // earlier call are cleared before the first dispatch.
    ClearPlayerStateSequences();
    std::uint32_t stamp = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        // The virtual clock is moved by hand before anything reads it, so each pass is one frame
        // of game time however long the host takes.
        ClockSourceAdvance(kBusCyclesPerFrame);
        // The bytes are the same in every pass; the stamp is what tells one frame's messages from
        // the last.
        ++stamp;
        for (int n = 0; n < kRemotes; ++n) {
            // The stream takes a writable pointer although the inbox is const; the cast lets the
            // same packed bytes be read every frame.
            cBitStream s(const_cast<std::uint8_t*>(inbox.states[n]), sizeof inbox.states[n]);
            DispatchGameMessage(stamp, 1 + n, s);
        }
        for (int n = 0; n < kHits; ++n) {
            cBitStream s(const_cast<std::uint8_t*>(inbox.hits[n]), sizeof inbox.hits[n]);
            DispatchGameMessage(stamp, 1 + n, s);
        }
        const auto now = static_cast<std::int32_t>(GetNetTimeMs());
        for (int i = 0; i < 16; ++i) GetNetPlayerState(i).update(now);
        session.bombTable().update(1.0f);
        session.flagTable().update(1.0f);
        session.vote().update(1.0f);
        // A negative kind is taken as no vote running, and a new one is called so that the next
        // frame has a vote to step.
        if (session.vote().kind() < 0) session.vote().localVoteCall(0, 3);
        int chosen = 0;
        for (int n = 0; n < kRemotes; ++n) chosen += spawns.choose(set, players, kRemotes, 3, 2);
        benchmark::DoNotOptimize(chosen);
        benchmark::DoNotOptimize(GetNetPlayerState(7).shownPosition);
        seconds += ThreadSeconds() - start;
    }
    spawns.resetSets();
    session.vote().reset();
    // The avatar and the game are locals of this function, so the session has to let go of both
    // before they are destroyed.
    session.setLocalAvatar(nullptr);
    session.useNetGame(nullptr);
    session.stop();
    ShareCounters(state, seconds);
}

// The bare loop: a matrix made from each state's heading and position, and
// for each of the 15 choices the farthest of the 150 points from the 15
// players by squared distance.
void BM_PlainMatchLoop(benchmark::State& state) {
    const Inbox inbox;
    const SpawnGrid grid;
    RwMatrix matrices[kRemotes];
    double seconds = 0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        for (int n = 0; n < kRemotes; ++n) {
            // Degrees to radians: the heading of 60 for remote 3 becomes about 1.047.
            const float a = inbox.headings[n] * 0.017453292f;
            RwMatrix& m = matrices[n];
            // A turn about the y axis: heading 0 gives the identity axes, and heading 90 points at
            // along +x and right along -z.
            m.right = RwV3d{std::cos(a), 0, -std::sin(a)};
            m.up = RwV3d{0, 1, 0};
            m.at = RwV3d{std::sin(a), 0, std::cos(a)};
            m.pos = inbox.positions[n];
        }
        int chosen = 0;
        for (int c = 0; c < kRemotes; ++c) {
            int best = 0;
            // Squared distances are never below 0, so the first point replaces this start value.
            float bestNear = -1.0f;
            for (int i = 0; i < kPoints; ++i) {
                const RwV3d& p = grid.points[i].matrix.pos;
                float nearest = 3.4e38f;
                for (const RwMatrix& m : matrices) {
                    const float dx = p.x - m.pos.x, dy = p.y - m.pos.y, dz = p.z - m.pos.z;
                    const float d = dx * dx + dy * dy + dz * dz;
                    if (d < nearest) nearest = d;
                }
                // The strict comparison keeps the lowest index when two points are equally far
                // from their nearest player.
                if (nearest > bestNear) {
                    bestNear = nearest;
                    best = i;
                }
            }
            chosen += best;
        }
        benchmark::DoNotOptimize(chosen);
        // The search reads just the positions, so the matrices are marked as used too; otherwise
        // the compiler could drop the work on their axes.
        benchmark::DoNotOptimize(matrices);
        seconds += ThreadSeconds() - start;
    }
    ShareCounters(state, seconds);
}

}  // namespace

BENCHMARK(BM_MatchHostFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainMatchLoop)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

// Soldiers in a fight on the demo level, the AI deciding: the level's own
// objects give way to two lines of soldiers, one of each side along each
// long edge of the three sections. Each soldier's script takes the soldier
// across from it for its target, searches cover and asks its squad to
// attack from cover, walks the path to the point it is given (or, given
// none, to a point of the level's own) and, once its vision sees the
// target, fires. The whole game frame (entities, AI,
// scripts, projectiles, HUD and drawing from a fixed view) runs for 600
// frames while they do, after 60 frames of the same level before they come;
// the counters give the frame (the median's CPU time), the soldiers' part
// (the frame over the median one without them), a soldier's, both shares of a 60 Hz frame, and the fight's
// own log lines (cover chosen and reached, paths set off and ended, firing,
// soldiers hit), which
// show that the soldiers really fight.
// --size=N sets the soldiers (default 32, even, at least 2). The game fields
// no more than its character animation pool holds (34 figures; 33 soldiers
// come on this level): a size beyond that is reported as an error, not
// measured as fewer soldiers.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench_size.h"
#include "cmdstream/level_object_writer.h"
#include "core/host_log.h"
#include "demo_level_scene.h"
#include "disctool/demo_level.h"
#include "disctool/demo_mission.h"
#include "disctool/demo_records.h"
#include "disctool/demo_cover.h"
#include "disctool/demo_runner.h"
#include "disctool/demo_script.h"
#include "disctool/demo_soldiers.h"
#include "disctool/demo_weapons.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "world/animation/anim_system.h"
#include "render/host_view.h"

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

constexpr long kDefaultSoldiers = 32;
// The pool of animation objects a soldier's figure takes one of.
constexpr int kCharacterAnimKind = 2;
constexpr int kFrames = 600;
// Frames the level runs before any is measured: its start, its sections in,
// its opening blur over. Then the same frame without soldiers is measured
// for the baseline; the soldiers come two and a half seconds after their
// triggers start, inside the measured frames, so that choosing cover and
// pathing are measured too.
constexpr int kLeadFrames = 60;
constexpr int kBaselineFrames = 60;
constexpr const char* kTriggerClassKey = "Scripts+ClassList+BenchFightTrigger+Filename";

// Scripted log lines of the fight (PrintInt), counted by the watcher.
constexpr int kCoverChosen = 61;
constexpr int kCoverReached = 62;
constexpr int kAdvances = 63;
constexpr int kAdvanceEnds = 64;
constexpr int kOpensFire = 162;

// A view over the middle section from above its near edge, looking across.
constexpr HostView kView{600, 260, -250, 0, -25};

struct Fighter {
    float x, z;
    bool side1;    // the walking figure of side 1, else the officer of side 2
    int target;  // the index of the soldier across
};

std::string NameKey(int i) { return "Bench+Fight+Soldier" + std::to_string(i); }
std::string ClassKey(int i) { return "Scripts+ClassList+BenchFighter" + std::to_string(i) + "+Filename"; }

// Free of the sections' crates, steps, ramps, pillars and wall (each section
// 400 square from x0), with a margin of a soldier's reach.
bool Clear(float x, float z) {
    const float x0 = static_cast<float>(static_cast<int>(x / 400.0f)) * 400.0f;
    const float lx = x - x0;
    const float m = 25.0f;
    auto in = [&](float ax, float az, float bx, float bz) {
        return lx > ax - m && lx < bx + m && z > az - m && z < bz + m;
    };
    return !(in(100, 100, 160, 160) || in(220, 60, 340, 120) || in(220, 200, 340, 300) || in(10, 340, 50, 390) ||
             in(350, 340, 390, 390) || z > 390 - m);
}

// Side 1 along the near edge round the point the level's cover points face
// (x 530), nearest first, 35 apart; side 2 spread along the far edge; row
// after row inward. Soldier k of one side faces soldier k of the other.
std::vector<Fighter> Fighters(int count) {
    std::vector<Fighter> out(static_cast<std::size_t>(count));
    const int half = count / 2;
    for (int side = 0; side < 2; ++side) {
        int placed = 0;
        for (int row = 0; placed < half && row < 12; ++row) {
            const float inward = 30.0f * static_cast<float>(row);
            const float z = side == 0 ? 20.0f + inward : 325.0f - inward;
            std::vector<float> xs;
            if (side == 0) {
                xs.push_back(530.0f);
                for (float d = 35.0f; d < 520.0f; d += 35.0f) {
                    xs.push_back(530.0f - d);
                    xs.push_back(530.0f + d);
                }
            } else {
                const int across = half < 33 ? half : 33;
                const float step = 1160.0f / static_cast<float>(across);
                for (float x = 20.0f + step / 2; x < 1180.0f; x += step) xs.push_back(x);
            }
            for (const float x : xs) {
                if (placed == half) break;
                if (!Clear(x, z)) continue;
                const int i = side * half + placed;
                out[static_cast<std::size_t>(i)] = Fighter{x, z, side == 0, side == 0 ? half + placed : placed};
                ++placed;
            }
        }
    }
    return out;
}

// The trigger brings its soldier in two and a half seconds after it starts.
std::string TriggerClass() {
    return std::string("blob class id=0x7A00 name=Bench_FightTrigger\nstate 0\n  entry start\n  handler RunnerDue due\n"
                       "start:\n") +
           DemoTimerLines("2.5", "RunnerDue") + "  stop\ndue:\n  call CreateSoldier\n  pop\n  stop\n";
}

// A soldier puts itself under its squad's orders (AI flag 0x10) and probes
// its way for characters (0x4), searches cover, takes its target half a
// second on and asks to attack from cover half a second later; the squad's
// attack-cover action gives it the point its search chose (61), it walks
// the path there and holds the point (62). When no cover has come a second
// after it asked, it sets off (63) for a point of the level's own by a path
// that counts cover (side 1 the runner's point, side 2 the pillar's) and
// stands where the path ends (64). Seeing its target, it fires (162).
std::string FighterClass(int i, const Fighter& f) {
    const std::string handlers = R"(
  handler 7 appeared
  handler RunnerAim aim
  handler CoverFightDue order
  handler AIAction_AttackCover attack
  handler AStar_ArrivedATCoverPoint arrived
  handler AStar_ArrivedATDestination walked
  handler TargetSeen seen)";
    return "blob class id=" + std::to_string(0x7A01 + i) + " name=Bench_Fighter" + std::to_string(i) + "\nstate 0" +
           handlers + "\n  handler RunnerCease advance\nstate 1" + handlers + R"(
appeared:
  push 20
  call SetAIFlag
  push 1
  call SetCoverPointSearch
)" + DemoTimerLines("0.5", "RunnerAim") +
           "  stop\naim:\n  push " + DemoKeyCells(NameKey(f.target).c_str()) +
           "\n  call GetEntityFromName\n  call SetMyTarget\n" + DemoTimerLines("0.5", "CoverFightDue") + R"(  stop
order:
  call RequestAIAction_AttackFromCover
)" + DemoTimerLines("1.0", "RunnerCease") + R"(  stop
attack:
  push )" + std::to_string(kCoverChosen) +
           R"(
  call PrintInt
  push 5
  call SetAIMode
  pop
  gotostate 1
  stop
advance:
  push )" + std::to_string(kAdvances) +
           "\n  call PrintInt\n  push " + DemoKeyCells(f.side1 ? kDemoRunnerCoverKey : kDemoPillarCoverKey) + R"(
  call SetCoverPointFromName
  push 2000.0 2 0 0 0 1 2 1.0
  call FindAStarPathToPoint
  pop
  push 2
  call SetAIMode
  pop
  push )" + std::to_string(kDemoWalkPerformance) +
           R"(
  call SetPerformanceID
  gotostate 1
  stop
arrived:
  push )" + std::to_string(kCoverReached) +
           R"(
  call PrintInt
  call SetArrivedAtCoverPoint
  push 6
  call SetAIMode
  pop
  stop
walked:
  push )" + std::to_string(kAdvanceEnds) +
           R"(
  call PrintInt
  push 6
  call SetAIMode
  pop
  push )" + std::to_string(kDemoStandPerformance) +
           R"(
  call SetPerformanceID
  stop
seen:
  push )" + std::to_string(kOpensFire) +
           R"(
  call PrintInt
  push 1
  call SetFiring
  stop
)";
}

DemoLevelOptions FightLevel(int count) {
    DemoLevelOptions options;
    options.player = false;
    options.objects = [count](CommandStreamWriter& w) {
        // The level's script host and end trigger, and the weapons' definitions.
        AddDemoMissionObjects(w);
        AddDemoWeaponObjects(w);
        const std::vector<Fighter> fighters = Fighters(count);
        w.Preallocate({{"SoldierTrigger", static_cast<std::uint32_t>(count)}});
        for (int i = 0; i < count; ++i) {
            const Fighter& f = fighters[static_cast<std::size_t>(i)];
            LevelObjectWriter t("SoldierTrigger", {static_cast<std::uint32_t>(0x2000 + i), 0, 0, 1});
            const std::string name = "Fighter" + std::to_string(i);
            t.OwnString(1, name.c_str())
                .OwnId(0, Id(NameKey(i)))
                .OwnId(3, Id(f.side1 ? kDemoWalkingFigureKey : kDemoOfficerKey))
                .OwnId(7, Id(ClassKey(i)))
                .OwnU32(11, 0)
                .OwnU32(22, 100000)  // they stand through the whole fight
                .OwnFloat(16, 360.0f)  // sees all round
                .OwnFloat(17, 180.0f)
                .OwnId(38, Id(kDemoNPCRifleDataKey))
                .TriggerId(13, Id(kTriggerClassKey))
                .Volume(0, 20.0f, 0.0f, 0.0f)
                .At(f.x, 0.0f, f.z);
            w.CreateInstance(false, t.Bytes());
        }
    };
    options.records = [count](CommandStreamWriter& w) {
        const std::string image = DemoLevelImageLines();
        // The officers' body: the rifleman's record carries it, and no one
        // here asks for the rifleman.
        AddDemoSoldierBodyRecords(w);
        const std::vector<Fighter> fighters = Fighters(count);
        DatabaseRecord(w, GodRecordTree(GodKey(kTriggerClassKey), AssembleDemoScriptWithNames(TriggerClass(), image)));
        for (int i = 0; i < count; ++i) {
            DatabaseRecord(w, GodRecordTree(GodKey(NameKey(i)), GodBodies::Refs({})));
            const std::string source = FighterClass(i, fighters[static_cast<std::size_t>(i)]);
            DatabaseRecord(w, GodRecordTree(GodKey(ClassKey(i)), AssembleDemoScriptWithNames(source, image)));
        }
    };
    return options;
}

// What the fight's log lines say, counted as the game logs them.
struct FightCounts {
    long appeared = 0, coverChosen = 0, coverReached = 0, advances = 0, advanceEnds = 0, opensFire = 0, hits = 0;
};
FightCounts g_counts;

void Watch(const char* text) {
    if (std::strstr(text, "': appears for side")) ++g_counts.appeared;
    if (std::strstr(text, "': hit in box")) ++g_counts.hits;
    const char* printed = std::strstr(text, ": prints ");
    if (!printed) return;
    const int value = std::atoi(printed + 9);
    if (value == kCoverChosen) ++g_counts.coverChosen;
    if (value == kCoverReached) ++g_counts.coverReached;
    if (value == kAdvances) ++g_counts.advances;
    if (value == kAdvanceEnds) ++g_counts.advanceEnds;
    if (value == kOpensFire) ++g_counts.opensFire;
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

int SoldierCount() {
    long n = bench::Size(kDefaultSoldiers);
    if (n < 2) n = 2;
    return static_cast<int>(n - n % 2);
}

double Median(std::vector<double>& v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// One game frame as the program's loop runs it; its thread's CPU seconds.
double GameFrame() {
    const double start = ThreadSeconds();
    if (PlatformFrameBegin()) {
        GameFrameTick();
        PlatformFrameEnd();
    }
    LoaderPoll(false);
    return ThreadSeconds() - start;
}

// The whole game frame of the fighting level, beside the same level's frame
// before its soldiers come.
void BM_SoldiersFightFrame(benchmark::State& state) {
    const int soldiers = SoldierCount();
    HostLogSetWatcher(Watch);
    // One level for the process: a repetition goes on with the same fight.
    static DemoLevelScene level("bench-fight", kLeadFrames, &kView, FightLevel(soldiers));
    if (!level.Started()) {
        HostLogSetWatcher(nullptr);
        state.SkipWithError("the fight level did not start");
        return;
    }
    // The fight's log (a line a hit) goes nowhere while it is measured; the
    // watcher still counts it.
    static const bool quiet = HostLogOpen("/dev/null");
    (void)quiet;
    // Medians of the frames' CPU times: a frame the machine's other work
    // preempts moves them less than a mean. The buffers are filled before
    // the frames, so that no frame allocates.
    static double baseline = -1.0;
    static std::vector<double> times;
    if (baseline < 0.0) {
        times.assign(kBaselineFrames, 0.0);
        for (double& t : times) t = GameFrame();
        baseline = g_counts.appeared == 0 ? Median(times) : 0.0;
    }
    times.assign(static_cast<std::size_t>(state.max_iterations), 0.0);
    std::size_t n = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const double t = GameFrame();
        seconds += t;
        if (n < times.size()) times[n++] = t;
        benchmark::ClobberMemory();
    }
    times.resize(n);
    HostLogSetWatcher(nullptr);
    const double frame = Median(times);
    state.counters["mean_frame_ms"] = seconds / static_cast<double>(state.iterations()) * 1e3;
    state.counters["size"] = soldiers;
    state.counters["frame_ms"] = frame * 1e3;
    // The soldiers' part: the frame over the frame before they came.
    const double part = frame - baseline;
    state.counters["no_soldiers_frame_ms"] = baseline * 1e3;
    state.counters["soldiers_ms"] = part * 1e3;
    state.counters["us_per_soldier"] = part / soldiers * 1e6;
    state.counters["frame_share_percent"] = frame / (1.0 / 60.0) * 100.0;
    state.counters["soldiers_share_percent"] = part / (1.0 / 60.0) * 100.0;
    state.counters["appeared"] = static_cast<double>(g_counts.appeared);
    state.counters["cover_chosen"] = static_cast<double>(g_counts.coverChosen);
    state.counters["cover_reached"] = static_cast<double>(g_counts.coverReached);
    state.counters["paths_set_off"] = static_cast<double>(g_counts.advances);
    state.counters["paths_ended"] = static_cast<double>(g_counts.advanceEnds);
    state.counters["opened_fire"] = static_cast<double>(g_counts.opensFire);
    state.counters["hits"] = static_cast<double>(g_counts.hits);
    // Idle soldiers are not a fight: every one must have come, and shots
    // must have struck. A soldier takes a character animation object, and
    // that pool is fixed: beyond it the triggers make no more.
    if (baseline <= 0.0) {
        state.SkipWithError("the soldiers came before the frame without them was measured");
    } else if (g_counts.appeared < soldiers) {
        char why[200];
        std::snprintf(why, sizeof why,
                      "only %ld of %d soldiers came: the character animation pool holds %d objects in all",
                      g_counts.appeared, soldiers, kAnimObjectKindTable[kCharacterAnimKind].objects);
        state.SkipWithError(why);
    } else if (g_counts.opensFire == 0 || g_counts.hits == 0) {
        char why[160];
        std::snprintf(why, sizeof why, "no fight: %ld soldiers opened fire, %ld hits", g_counts.opensFire,
                      g_counts.hits);
        state.SkipWithError(why);
    }
}
BENCHMARK(BM_SoldiersFightFrame)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_SIZED_MAIN()

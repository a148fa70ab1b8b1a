/*
 * Makes two scripted walkers' classes and the data their scenes need. The records carry a script
 * per walker, the scene value and the point's key; the scene map ties that value to the walk
 * performance, and the point's trigger gives the second script a place to align to. Keys and
 * positions are shared constants, so script, record and trigger agree.
 */
#include "disctool/sp_scenes.h"

#include "animwriter/anim_map_writer.h"
#include "cmdstream/level_object_writer.h"
#include "disctool/demo_records.h"
#include "disctool/demo_runner.h"
#include "disctool/demo_script.h"
#include "godwriter/god_records.h"

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

// Used both in the scene map's entry and in the scene value's record; if the two differed, the
// walkers' value would not find the walk.
constexpr std::int16_t kWalkValue = 7;
constexpr const char* kPointKey = "Sp+Scenes+WalkPoint";

// Gives three script operands in x, y, z order; std::to_string writes six decimals, so 200 becomes
// "200.000000".
std::string Cells(const std::array<float, 3>& at) {
    return std::to_string(at[0]) + " " + std::to_string(at[1]) + " " + std::to_string(at[2]);
}

// As it appears (message 7) the walker plays its scene; two seconds on it
// prints its mark and its distances from where it appeared and from the
// point, and stops.
std::string WalkerClass(int n) {
    const SpSceneWalker& walker = kSpSceneWalkers[n];
    const std::string play = n == 0 ? "  call PlayCurrentScene\n"
                                    : "  push " + DemoKeyCells(kPointKey) + "\n  call PlayCurrentSceneAtNamedPoint\n";
    // The id's decimal digits are read as hex: n = 0 gives 0x7206 and n = 1 gives 0x7207, next
    // after the pool manager's 0x7205.
    return "blob class id=0x" + std::to_string(7206 + n) + " name=SP_SceneWalker" + std::to_string(n) +
           "\nstate 0\n  handler 7 appeared\n  handler SceneDue due\nappeared:\n" + play +
           DemoTimerLines("2.0", "SceneDue") + "  stop\ndue:\n  push " + std::to_string(kSpSceneWalkerPrint + n) +
           "\n  call PrintInt\n  push " + Cells(walker.at) + "\n  call GetDistanceFromPoint\n  call PrintFloat\n  push " +
           Cells({kSpScenePointAt[0], kSpScenePointAt[1], kSpScenePointAt[2]}) +
           "\n  call GetDistanceFromPoint\n  call PrintFloat\n  call StopCurrentPerformance\n  stop\n";
}

}  // namespace

std::array<float, 12> SpSceneWalkerPlacement(const SpSceneWalker& walker) {
    return {0, 0, -1, 0, 1, 0, 1, 0, 0, walker.at[0], walker.at[1], walker.at[2]};
}

std::vector<std::uint8_t> SpSceneMap() {
    return animwriter::WriteSceneMap({{0, kWalkValue, static_cast<std::int16_t>(kDemoWalkPerformance), -1}});
}

void AddSpSceneRecords(CommandStreamWriter& w, const std::string& imageLines) {
    for (int n = 0; n < 2; ++n)
        DatabaseRecord(w, GodRecordTree(GodKey(kSpSceneWalkers[n].classKey),
                                        AssembleDemoScriptWithNames(WalkerClass(n), imageLines)));
    DatabaseRecord(w, GodRecords::Value(GodKey(kSpSceneValueKey), kWalkValue));
    DatabaseRecord(w, GodRecordTree(GodKey(kPointKey), GodBodies::Refs({})));
}

void AddSpScenePoint(CommandStreamWriter& w) {
    w.Preallocate({{"Trigger", 1}});
    LevelObjectWriter point("Trigger", {0xAA, 0, 0, 1});
    std::array<float, 12> rows = SpSceneWalkerPlacement(kSpSceneWalkers[1]);
    // Elements 9 to 11 are the position row, so the point keeps the second walker's facing and
    // only its z moves, from 70 to 130.
    for (int i = 0; i < 3; ++i) rows[9 + i] = kSpScenePointAt[i];
    point.TriggerId(0, Id(kPointKey)).Volume(0, 5.0f, 0.0f, 0.0f).Placement(rows);
    w.CreateInstance(false, point.Bytes());
}

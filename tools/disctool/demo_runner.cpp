#include "disctool/demo_runner.h"
#include "disctool/demo_records.h"

#include "cmdstream/level_object_writer.h"
#include "core/name_hash.h"
#include "disctool/demo_script.h"
#include "disctool/demo_soldiers.h"
#include "disctool/demo_weapons.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"

#include <cstdio>
#include <string>

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

constexpr const char* kTriggerClassKey = "Scripts+ClassList+DemoRunnerTrigger+Filename";
constexpr const char* kRunnerClassKey = "Scripts+ClassList+DemoRunner+Filename";
constexpr const char* kWalkPerformanceKey = "Scripts+Performances+DemoWalk+Filename";
constexpr const char* kStandPerformanceKey = "Scripts+Performances+DemoStand+Filename";
// Long enough for any of its walks: a clip stops on its last frame.
constexpr float kWalkSeconds = 4.0f;

std::string ImageLines() {
    return "message RunnerDue index=75\nmessage RunnerCease index=76\nmessage RunnerAim index=77\n"
           "native SetFiring index=78\n";
}

// The trigger brings its soldier in once the level has faded in.
std::string TriggerClass() {
    return std::string(R"(blob class id=0x7130 name=MP_1_RunnerTrigger
state 0
  entry start
  handler RunnerDue due
start:
)") + DemoTimerLines(std::to_string(kDemoRunnerDelay), "RunnerDue") +
           R"(  stop
due:
  call CreateSoldier
  pop
  stop
)";
}

// A walk to the named point by a path that counts cover (cost 2).
std::string WalkTo(const char* point) {
    return "  push " + DemoKeyCells(point) + R"(
  call SetCoverPointFromName
  push 2000.0 2 0 0 0 1 2 1.0
  call FindAStarPathToPoint
  pop
  push 2
  call SetAIMode
  pop
  push )" + std::to_string(kDemoWalkPerformance) + R"(
  call SetPerformanceID
)";
}

std::string Stand() {
    return R"(  call SetArrivedAtCoverPoint
  push 6
  call SetAIMode
  pop
  push )" + std::to_string(kDemoStandPerformance) + R"(
  call SetPerformanceID
)";
}

// The runner sets off for its cover point and walks (160); at the path's
// end (161) it stands, and two and a half seconds on takes the officer for
// its target; once it sees him it fires (162) for half a second (163), and
// stays at its point.
std::string RunnerClass() {
    return std::string(R"(blob class id=0x7131 name=MP_1_Runner
state 0
  handler 7 appeared
  handler AStar_ArrivedATCoverPoint arrived
  handler AStar_ArrivedATDestination arrived
  handler RunnerAim aim
  handler TargetSeen seen
state 1
  handler RunnerCease cease
appeared:
  push 160
  call PrintInt
)") + WalkTo(kDemoRunnerCoverKey) +
           R"(  stop
arrived:
  push 161
  call PrintInt
)" + Stand() + DemoTimerLines("2.5", "RunnerAim") + R"(  stop
aim:
  push )" + DemoKeyCells(kDemoOfficerNameKey) + R"(
  call GetEntityFromName
  call SetMyTarget
  stop
seen:
  push 162
  call PrintInt
  push 1
  call SetFiring
)" + DemoTimerLines("0.5", "RunnerCease") +
           R"(  gotostate 1
  stop
cease:
  push 163
  call PrintInt
  push 0
  call SetFiring
  stop
)";
}

std::string LoopPerformance(int id, const char* clip) {
    return "blob performance id=" + std::to_string(id) + "\n  push 100000\n  playloop 0 " +
           DemoHex(Fnv1Hash32(clip)) + "\n  endperf finish\n";
}

}  // namespace

std::string DemoRunnerImageLines() { return ImageLines(); }

void AddDemoRunnerClips(animwriter::Bank& bank) {
    bank.entries.push_back(animwriter::Entry{animwriter::StraightClip(kDemoWalkClip, kWalkSeconds, kDemoWalkSpeed * kWalkSeconds), 0});
    bank.entries.push_back(animwriter::Entry{animwriter::StraightClip(kDemoStandClip, kWalkSeconds, 0.0f), 0});
}

std::vector<GodRecordTree> DemoRunnerPerformances() {
    return {GodRecordTree(GodKey(kWalkPerformanceKey),
                          AssembleDemoScript(LoopPerformance(kDemoWalkPerformance, kDemoWalkClip).c_str())),
            GodRecordTree(GodKey(kStandPerformanceKey),
                          AssembleDemoScript(LoopPerformance(kDemoStandPerformance, kDemoStandClip).c_str()))};
}

void AddDemoRunnerRecords(CommandStreamWriter& w, const std::string& imageLines) {
    DatabaseRecord(w, GodRecordTree(GodKey(kTriggerClassKey), AssembleDemoScriptWithNames(TriggerClass(), imageLines)));
    DatabaseRecord(w, GodRecordTree(GodKey(kRunnerClassKey), AssembleDemoScriptWithNames(RunnerClass(), imageLines)));
}

void AddDemoRunnerObjects(CommandStreamWriter& w) {
    w.Preallocate({{"SoldierTrigger", 1}});
    LevelObjectWriter t("SoldierTrigger", {0x1F0, 0, 0, 1});
    t.OwnString(1, "Runner")
        .OwnId(3, Id(kDemoWalkingFigureKey))
        .OwnId(7, Id(kRunnerClassKey))
        .OwnU32(11, 0)
        .OwnU32(22, 100)
        .OwnFloat(16, 360.0f)  // sees all round
        .OwnFloat(17, 180.0f)
        .OwnId(38, Id(kDemoNPCRifleDataKey))
        .TriggerId(13, Id(kTriggerClassKey))
        .Volume(0, 20.0f, 0.0f, 0.0f)
        .At(kDemoRunnerAt[0], kDemoRunnerAt[1], kDemoRunnerAt[2]);
    w.CreateInstance(false, t.Bytes());
}

#include "disctool/demo_mission.h"
#include "disctool/demo_records.h"

#include "cmdstream/command_stream_writer.h"
#include "cmdstream/level_object_writer.h"
#include "disctool/demo_player.h"
#include "disctool/demo_script.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"

#include <cstdio>
#include <cstdint>
#include <vector>

namespace {

using demorecords::DatabaseRecord;

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kImageLines = R"(native AddObjective index=36
native SetActivateMessage index=37
native GetObjectiveFlags index=38
native DisplayHelpMessage index=39
native KillHelpMessage index=40
native EnableEndLevelTrigger index=41
message MissionDue index=31
message MissionCheck index=32
message ObjectiveReached index=33
message EndDue index=34
)";

constexpr const char* kTriggerClassKey = "Scripts+ClassList+DemoTrigger+Filename";
constexpr const char* kEndLevelClassKey = "Scripts+ClassList+DemoEndLevel+Filename";
constexpr const char* kAnnouncementKey = "Demo+Mission+Texts+NewObjective";
constexpr const char* kEndLevelKey = "Demo+Mission+Texts+EndOfLevel";
// The shell's in-game text entries 51 and 52.
constexpr std::uint32_t kAnnouncementAttribute = 170;
constexpr std::uint32_t kEndLevelAttribute = 171;

CmdGodId Id(const char* key) {
    const GodID id = GodKey(key);
    return CmdGodId{id.first, id.second};
}

// The level script trigger's class. On "Initialize" it prints 1, adds the
// two objectives (the first announced when it is activated, the second
// with number 2), binds the first one's activation to ObjectiveReached,
// pings its own AI object (the level's data file prints 3), and prints 2 in
// its next state. Two seconds in it prints the first objective's flags (65:
// in use and announce), broadcasts ObjectiveReached and queues an untimed
// and a timed help text; half a second later it prints the flags again
// (67: activated) and kills the untimed text, which fades for the timed one.
std::string TriggerClass() {
    const std::string a = DemoKeyCells(kDemoObjectiveAKey), b = DemoKeyCells(kDemoObjectiveBKey);
    return R"(blob class id=0x711D name=MP_1_LevelScript
state 0
  entry start
  handler Initialize init
state 1
  entry changed
  handler MissionDue due
  handler MissionCheck check
start:
  push 0x4D505F31 1
  call CreateThread
  pop
  stop
init:
  push 1
  call PrintInt
  push )" + a + R"(
  push 0x40
  push 0
  call AddObjective
  push )" + b + R"(
  push 0x40
  push 0x102
  call AddObjective
  push )" + a + R"(
  push ObjectiveReached
  call SetActivateMessage
  pop
  push 2.0
  push MissionDue
  push 0
  call RegisterTimer
  pop
  call GetMyAIObjectPointer
  post Ping
  gotostate 1
changed:
  push 2
  call PrintInt
  stop
due:
  push )" + a + R"(
  call GetObjectiveFlags
  call PrintInt
  post ObjectiveReached broadcast
  push )" + DemoKeyCells(kDemoHelpAKey) + R"(
  push 0
  push 0
  call DisplayHelpMessage
  push )" + DemoKeyCells(kDemoHelpBKey) + R"(
  push 1
  push 0
  call DisplayHelpMessage
  push 0.5
  push MissionCheck
  push 0
  call RegisterTimer
  pop
  stop
check:
  push )" + a + R"(
  call GetObjectiveFlags
  call PrintInt
  push )" + DemoKeyCells(kDemoHelpAKey) + R"(
  call KillHelpMessage
  stop
)";
}

// The end-of-level trigger's class: three seconds after the game starts,
// with the player standing inside since then, it switches its trigger on
// (the trigger shows its text at once) and prints 70.
constexpr const char* kEndLevelClass = R"(blob class id=0x711C name=MP_1_EndLevel
state 0
  handler Initialize init
  handler EndDue enable
init:
  push 3.0
  push EndDue
  push 0
  call RegisterTimer
  pop
  stop
enable:
  push 1
  call EnableEndLevelTrigger
  push 70
  call PrintInt
  stop
)";

}  // namespace

std::string DemoMissionImageLines() { return kImageLines; }

void AddDemoMissionRecords(CommandStreamWriter& w, const std::string& imageLines) {
    DatabaseRecord(w, GodRecordTree(GodKey(kTriggerClassKey), AssembleDemoScriptWithNames(TriggerClass(), imageLines)));
    DatabaseRecord(w, GodRecordTree(GodKey(kEndLevelClassKey), AssembleDemoScriptWithNames(kEndLevelClass, imageLines)));
    // The level script's text list: the texts the script names.
    DatabaseRecord(w, GodRecordTree(GodID{0x813f5c23, 0x3db0f0c5},
                                    GodBodies::Refs({{1, GodKey(kDemoObjectiveAKey)},
                                                     {1, GodKey(kDemoObjectiveBKey)},
                                                     {1, GodKey(kDemoHelpAKey)},
                                                     {1, GodKey(kDemoHelpBKey)}})));
    DatabaseRecord(w, GodRecords::Text(GodKey(kDemoObjectiveAKey), {{11, "Reach the wall"}}));
    DatabaseRecord(w, GodRecords::Text(GodKey(kDemoObjectiveBKey), {{11, "Hold the crate"}}));
    DatabaseRecord(w, GodRecords::Text(GodKey(kDemoHelpAKey), {{11, "Walk with the left stick"}}));
    DatabaseRecord(w, GodRecords::Text(GodKey(kDemoHelpBKey), {{11, "Aim with the right button"}}));
    DatabaseRecord(w, GodRecords::Text(GodKey(kAnnouncementKey), {{11, kDemoAnnouncementText}}));
    DatabaseRecord(w, GodRecords::Text(GodKey(kEndLevelKey), {{11, kDemoEndLevelText}}));
}

void AddDemoMissionShellAttributes(LevelObjectWriter& shell) {
    shell.OwnU32(108, 0xFFFFF0A0u)              // help text colour
        .OwnVec3(109, 0.5f, 0.3f, 0.0f)          // help position, centred
        .OwnFloat(112, 0.5f)                     // fade, then show time (seconds)
        .OwnFloat(113, 1.0f)
        .OwnId(kAnnouncementAttribute, Id(kAnnouncementKey))
        .OwnId(kEndLevelAttribute, Id(kEndLevelKey));
}

void AddDemoMissionObjects(CommandStreamWriter& w) { AddDemoMissionObjectsAt(w, kDemoPlayerStart, 1); }

void AddDemoMissionObjectsAt(CommandStreamWriter& w, const float (&endAt)[3], std::uint32_t destination,
                             const char* ownDataKey) {
    w.Preallocate({{"LevelScriptTrigger", 1}, {"EndLevelTrigger", 1}});
    LevelObjectWriter script("LevelScriptTrigger", {0x180, 0, 0, 1});
    script.TriggerId(13, Id(kTriggerClassKey)).Volume(0, 1.0f, 0.0f, 0.0f).At(0.0f, -1000.0f, 0.0f);
    if (ownDataKey) script.OwnId(1, Id(ownDataKey));
    w.CreateInstance(false, script.Bytes());
    LevelObjectWriter end("EndLevelTrigger", {0x181, 0, 0, 1});
    end.OwnU32(0, destination)
        .TriggerId(13, Id(kEndLevelClassKey))
        .Volume(2, 150.0f, 150.0f, 150.0f)
        .At(endAt[0], endAt[1], endAt[2]);
    w.CreateInstance(false, end.Bytes());
}

#include "disctool/demo_cover_fight.h"
#include "disctool/demo_records.h"

#include "cmdstream/level_object_writer.h"
#include "disctool/demo_combat.h"
#include "disctool/demo_cover.h"
#include "disctool/demo_script.h"
#include "disctool/demo_soldiers.h"
#include "disctool/demo_weapons.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"

#include <vector>

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kImageLines = R"(native GetPlayerAIObject index=28
native SetMyTarget index=29
native SetCoverPointSearch index=30
native RequestAIAction_AttackFromCover index=31
native SetArrivedAtCoverPoint index=32
native SetCoverPointFromName index=33
native FindAStarPathToPoint index=34
message CoverFightDue index=25
message AIAction_AttackCover index=26
message AStar_ArrivedATCoverPoint index=27
message AStar_PathBlocked index=28
message BlockingEntity index=29 args=1
)";

// The alarm: the squad's runner finds the alarm point its maneuver chose,
// goes there and reports its arrival and the alarm's end.
constexpr const char* kAlarmImageLines = R"(native GetClosestAlarmPoint index=43
native SetManeuverState index=44
message AIAction_GotoPathNode index=38
message AStar_ArrivedATDestination index=39
message LTA_StartAlertStand index=40
message AIAction_SoundTheAlarm index=41
message AlarmSounded index=42
)";

// The fight's trigger brings in its soldier once the floors are in.
std::string TriggerClass() {
    return std::string(R"(blob class id=0x7110 name=MP_1_CoverFightTrigger
state 0
  entry start
  handler CoverFightDue due
start:
  push )") + std::to_string(kDemoCoverFightDelay) + R"(
  push CoverFightDue
  push 0
  call RegisterTimer
  pop
  stop
due:
  call CreateSoldier
  pop
  stop
)";
}

// Both cover soldiers print 60 as they appear, take the player as their
// target, put themselves under their squad's orders (AI flag 0x10), probe
// their way for characters in it (0x4) and search cover; a second later
// they ask to attack from cover, and the squad's attack-cover action takes
// the point their search selected (61).
// Once their squad knows of the player, its alert stand sends the one
// nearest the alarm point there: it prints 66, takes the point and its
// path; on arrival (67) it tells the maneuver, which has it sound the
// alarm (69 for the action, then 68 as the alert starts); two seconds on
// it prints 70 and reports the alarm sounded, and the maneuver hands it
// back. The point is within its path's arrival threshold of the pillar.
std::string CoverSoldierClass(const std::string& head, const std::string& attack) {
    return head + R"(
  handler 7 appeared
  handler CoverFightDue order
  handler AIAction_AttackCover attack
  handler AStar_ArrivedATCoverPoint arrived
  handler AStar_PathBlocked blocked
  handler AIAction_GotoPathNode toalarm
  handler AStar_ArrivedATDestination atalarm
  handler LTA_StartAlertStand alarm
  handler AIAction_SoundTheAlarm sound
  handler AlarmSounded sounded
toalarm:
  push 66
  call PrintInt
  call GetClosestAlarmPoint
  pop
  push 2000.0 0 0 0 0 1 2 150.0
  call FindAStarPathToPoint
  pop
  push 2
  call SetAIMode
  pop
  stop
atalarm:
  push 67
  call PrintInt
  push 4
  call SetManeuverState
  stop
alarm:
  push 68
  call PrintInt
  stop
sound:
  push 69
  call PrintInt
  push 2.0
  push AlarmSounded
  push 0
  call RegisterTimer
  pop
  stop
sounded:
  push 70
  call PrintInt
  push 4
  call SetManeuverState
  stop
appeared:
  push 60
  call PrintInt
  push 0
  call GetPlayerAIObject
  call SetMyTarget
  push 20
  call SetAIFlag
  push 1
  call SetCoverPointSearch
  push 1.0
  push CoverFightDue
  push 0
  call RegisterTimer
  pop
  stop
order:
  call RequestAIAction_AttackFromCover
  stop
attack:
  push 61
  call PrintInt
)" + attack + R"(
arrived:
  push 62
  call PrintInt
  call SetArrivedAtCoverPoint
  push 6
  call SetAIMode
  pop
  stop
blocked:
  push 63
  call PrintInt
  stop
)";
}

// The soldier by the pillar goes to its point, named in the level, by a
// path that counts cover (cost 2): reaching a cover point on such a path is
// arriving in cover (62), and it holds the point. Its arrival threshold is
// small, so that the path's plain early end does not come first.
std::string CovermanClass() {
    const GodID pillar = GodKey(kDemoPillarCoverKey);
    const std::string walk = "  push " + std::to_string(pillar.first) + " " + std::to_string(pillar.second) + R"(
  call SetCoverPointFromName
  push 2000.0 2 0 0 0 1 2 1.0
  call FindAStarPathToPoint
  pop
  push 2
  call SetAIMode
  pop
  stop)";
    return CoverSoldierClass("blob class id=0x7111 name=MP_1_Coverman\nstate 0", walk);
}

// The other walks the cover path its search found; the friend stands on
// it, and its way is blocked (63).
std::string WalkerClass() {
    return CoverSoldierClass("blob class id=0x7113 name=MP_1_CoverWalker\nstate 0", R"(  push 5
  call SetAIMode
  pop
  stop)");
}

// The friend in the way prints 64 as it appears and 65 the first time it is
// asked to move (it is asked every frame it stays in the way).
const char* const kBlockerClass = R"(blob class id=0x7112 name=MP_1_CoverBlocker
state 0
  handler 7 appeared
  handler BlockingEntity asked
state 1
appeared:
  push 64
  call PrintInt
  stop
asked:
  push 65
  call PrintInt
  gotostate 1
)";

constexpr const char* kTriggerClassKey = "Scripts+ClassList+DemoCoverFightTrigger+Filename";
constexpr const char* kCovermanClassKey = "Scripts+ClassList+DemoCoverman+Filename";
constexpr const char* kWalkerClassKey = "Scripts+ClassList+DemoCoverWalker+Filename";
constexpr const char* kBlockerClassKey = "Scripts+ClassList+DemoCoverBlocker+Filename";

// The image lines of every native and message the scripts name.
Bytes Script(const std::string& source) {
    return AssembleDemoScriptWithNames(source, "native PrintInt index=2\n" + DemoSoldierImageLines() +
                                                   DemoCombatImageLines() + DemoCoverFightImageLines());
}

LevelObjectWriter SoldierObject(std::uint32_t instance, const char* name, const char* soldierClass, const float* at) {
    LevelObjectWriter t("SoldierTrigger", {instance, 0, 0, 1});
    t.OwnString(1, name)
        .OwnId(3, Id(kDemoOfficerKey))  // an officer's figure: the other side
        .OwnId(7, Id(soldierClass))
        .OwnU32(11, 0)
        .OwnU32(22, 100)
        .OwnFloat(16, 120.0f)
        .OwnFloat(17, 90.0f)
        .OwnId(38, Id(kDemoNPCRifleDataKey))  // and no second weapon: one of group 8 keeps a soldier out of cover
        .TriggerId(13, Id(kTriggerClassKey))
        .Volume(0, 20.0f, 0.0f, 0.0f)
        .At(at[0], at[1], at[2]);
    return t;
}

}  // namespace

std::string DemoCoverFightImageLines() { return std::string(kImageLines) + kAlarmImageLines; }

void AddDemoCoverFightRecords(CommandStreamWriter& w) {
    DatabaseRecord(w, GodRecordTree(GodKey(kTriggerClassKey), Script(TriggerClass())));
    DatabaseRecord(w, GodRecordTree(GodKey(kCovermanClassKey), Script(CovermanClass())));
    DatabaseRecord(w, GodRecordTree(GodKey(kWalkerClassKey), Script(WalkerClass())));
    DatabaseRecord(w, GodRecordTree(GodKey(kBlockerClassKey), Script(kBlockerClass)));
}

void AddDemoCoverFightObjects(CommandStreamWriter& w) {
    w.Preallocate({{"SoldierTrigger", 3}});
    w.CreateInstance(false, SoldierObject(0x110, "Coverman", kCovermanClassKey, kDemoCovermanAt).Bytes());
    w.CreateInstance(false, SoldierObject(0x111, "Walker", kWalkerClassKey, kDemoWalkerAt).Bytes());
    w.CreateInstance(false, SoldierObject(0x112, "Blocker", kBlockerClassKey, kDemoBlockerAt).Bytes());
}

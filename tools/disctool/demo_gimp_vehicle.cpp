#include "disctool/demo_gimp_vehicle.h"
#include "disctool/demo_records.h"

#include "cmdstream/level_object_writer.h"
#include "disctool/demo_scenery.h"
#include "disctool/demo_script.h"
#include "disctool/demo_soldiers.h"
#include "disctool/demo_vehicles.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

constexpr const char* kClassKey = "Scripts+ClassList+DemoGimpVehicle+Filename";
// The truck's trigger class makes the trigger's child as the game starts.
constexpr const char* kTriggerClassKey = "Scripts+ClassList+DemoTruckTrigger+Filename";
constexpr std::uint32_t kTriggerId = 0x1E9;

std::string Float(float v) { return std::to_string(v); }

// Heads for the point and remembers which one it is (1 B, 0 A).
std::string GotoLines(int toB, const float point[3]) {
    return "  push " + std::to_string(toB) + "\n  storeobjvar 0\n  push " + Float(point[0]) + "\n  push " +
           Float(point[1]) + "\n  push " + Float(point[2]) + "\n  push 100.0\n  call SetupGotoPoint\n";
}

// Drives to B, then back and forth; fires at the player between the two
// late timers.
std::string Class() {
    return R"(blob class id=0x7123 variables=1 name=MP_1_DemoGimpVehicle
state 0
  entry start
  handler GimpVehicleGo go
  handler IHaveArrived arrived
  handler GimpVehicleFireOn fireon
  handler GimpVehicleFireOff fireoff
start:
)" + DemoTimerLines(Float(kDemoGimpVehicleGo), "GimpVehicleGo") +
           DemoTimerLines(Float(kDemoGimpVehicleFireOn), "GimpVehicleFireOn") +
           DemoTimerLines(Float(kDemoGimpVehicleFireOff), "GimpVehicleFireOff") + R"(  stop
go:
  push )" + Float(kDemoGimpVehicleSpeed) + R"(
  call SetGimpVehicleMoveSpeed
  push )" + Float(kDemoGimpVehicleTurn) + R"(
  call SetGimpVehicleRotSpeed
)" + GotoLines(1, kDemoGimpVehicleGotoB) +
           R"(  push 1
  call SetGimpVehicleMoveState
  stop
arrived:
  loadobjvar 0
  jumpiffalse tob
)" + GotoLines(0, kDemoGimpVehicleGotoA) +
           R"(  stop
tob:
)" + GotoLines(1, kDemoGimpVehicleGotoB) +
           R"(  stop
fireon:
  push 0
  call GetPlayerAIObject
  call SetMyTarget
  push 1
  call SetGimpVehicleFireState
  stop
fireoff:
  push 0
  call SetGimpVehicleFireState
  stop
)";
}

}  // namespace

std::string DemoGimpVehicleImageLines() {
    return "native SetupGotoPoint index=" + std::to_string(kDemoSetupGotoPointNative) +
           "\nnative SetGimpVehicleMoveState index=" + std::to_string(kDemoSetGimpVehicleMoveStateNative) +
           "\nnative SetGimpVehicleFireState index=" + std::to_string(kDemoSetGimpVehicleFireStateNative) +
           "\nnative SetGimpVehicleMoveSpeed index=" + std::to_string(kDemoSetGimpVehicleMoveSpeedNative) +
           "\nnative SetGimpVehicleRotSpeed index=" + std::to_string(kDemoSetGimpVehicleRotSpeedNative) +
           "\nmessage GimpVehicleGo index=" + std::to_string(kDemoGimpVehicleGoMessage) +
           "\nmessage GimpVehicleFireOn index=" + std::to_string(kDemoGimpVehicleFireOnMessage) +
           "\nmessage GimpVehicleFireOff index=" + std::to_string(kDemoGimpVehicleFireOffMessage) + "\n";
}

void AddDemoGimpVehicleRecords(CommandStreamWriter& w) {
    // The player's object and the target native are the cover fight's.
    const std::string names = "native PrintInt index=2\nnative GetPlayerAIObject index=28\nnative SetMyTarget index=29\n" +
                              DemoSoldierImageLines() + DemoSceneryImageLines() + DemoGimpVehicleImageLines();
    DatabaseRecord(w, GodRecordTree(GodKey(kClassKey), AssembleDemoScriptWithNames(Class(), names)));
}

void AddDemoGimpVehicleObjects(CommandStreamWriter& w) {
    // Its record comes from the pool-5 records the puppet's demo gives the
    // level's pool sizes.
    w.Preallocate({{"GimpVehicleTrigger", 1}});
    // The armed kind of the tank's definition, its armour and hit points
    // the defaults.
    LevelObjectWriter tank("GimpVehicleTrigger", {kTriggerId, 0, 0, 1});
    tank.OwnId(2, Id(kDemoTankKey))
        .OwnU32(5, 1)
        .OwnFloat(6, kDemoGimpVehicleSpeed)
        .OwnFloat(7, kDemoGimpVehicleTurn)
        .OwnId(8, Id(kClassKey))
        .TriggerId(13, Id(kTriggerClassKey))
        .Volume(0, 100.0f, 0.0f, 0.0f)
        .At(kDemoGimpVehicleAt[0], kDemoGimpVehicleAt[1], kDemoGimpVehicleAt[2]);
    w.CreateInstance(false, tank.Bytes());
}

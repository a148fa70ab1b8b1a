#include "disctool/demo_tank.h"
#include "disctool/demo_records.h"

#include "bankwriter/vehicle_models.h"
#include "cmdstream/vehicle_trigger_writer.h"
#include "disctool/demo_mounted.h"
#include "disctool/demo_script.h"
#include "disctool/demo_vehicles.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "godwriter/vehicle_records.h"

#include <cstdint>
#include <vector>

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

// The two triggers run the trigger class, the tank and the truck the
// vehicle class.
constexpr const char* kTriggerClassKey = "Scripts+ClassList+DemoTankTriggers+Filename";
constexpr const char* kVehicleClassKey = "Scripts+ClassList+DemoTank+Filename";
// The tank's turret turns a degree a frame; its main gun may fire once a
// second, as often as its reload allows; it sees 1000 units, so that
// nothing in the level is ever in its sight.
constexpr float kTurretTurnSpeed = 60.0f;
constexpr std::uint32_t kMainGunRate = 1;
constexpr float kVisionMetres = 10.0f;

const char* const kNativeNames[] = {"GetEntityFromName", "SwitchToDestroyedClump", "SetRestrictedTankTargetZone"};
const char* const kMessageNames[] = {"TankAim", "TankWatch"};

// The natives and messages declared before these that the classes call.
const char* const kEarlierLines =
    "native PrintInt index=2\n"
    "native RegisterTimer index=11\n"
    "native SetAIMode index=19\n"
    "native GetMyAIObjectPointer index=24\n"
    "native GetHitPoints index=25\n"
    "native SetMyTarget index=29\n"
    "message HitByBullet index=21\n";

std::string Number(float v) { return std::to_string(v); }

// The truck's name as the two words a script pushes.
std::string NameCells() {
    const GodID id = GodKey(kDemoTankTargetNameKey);
    return std::to_string(id.first) + " " + std::to_string(id.second);
}

std::string Timer(float seconds, const char* message) { return DemoTimerLines(Number(seconds), message); }

// Both triggers make their vehicles as the level starts, before the
// soldiers of the same side come: the squads measure from their newest
// member, and a tank out here would lead the cover fight's squad away
// from its alarm point.
std::string TriggerClass() {
    return R"(blob class id=0x7117 name=MP_1_TankTriggers
state 0
  entry start
start:
  call CreateMyChild
  pop
  stop
)";
}

// The tank and the truck: the tank sets its zone (the truck has none) and,
// once it is due, takes the truck for its AI's target in the hold-and-fire
// mode; every second it looks at the truck's hit points and, with none
// left, lets its AI rest. The truck, which finds itself under its name,
// only waits for its hits and shows its wreck once they leave it no hit
// points.
std::string VehicleClass() {
    return R"(blob class id=0x7124 name=MP_1_AITank
state 0
  entry start
  handler TankAim aim
  handler TankWatch watch
  handler HitByBullet hit
start:
  push )" + Number(kDemoTankZoneRadius) +
           "\n  push " + Number(kDemoTankZoneDegrees) + R"(
  call SetRestrictedTankTargetZone
)" + Timer(kDemoTankDue, "TankAim") +
           R"(  stop
aim:
  push )" + NameCells() + R"(
  call GetEntityFromName
  call GetMyAIObjectPointer
  notequal
  jumpiffalse target
  push )" + NameCells() + R"(
  call GetEntityFromName
  call SetMyTarget
  push )" + std::to_string(kDemoTankHoldAndFireMode) + R"(
  call SetAIMode
  pop
  push 95
  call PrintInt
)" + Timer(1.0f, "TankWatch") +
           R"(target:
  stop
watch:
  push )" + NameCells() + R"(
  call GetEntityFromName
  call GetHitPoints
  push 0
  greater
  jumpiffalse ceasefire
)" + Timer(1.0f, "TankWatch") +
           R"(  stop
ceasefire:
  push )" + std::to_string(kDemoTankNoMode) + R"(
  call SetAIMode
  pop
  push 97
  call PrintInt
  stop
hit:
)" + DemoJumpWithoutHitPointsLines("wrecked") +
           R"(  stop
wrecked:
  call SwitchToDestroyedClump
  jumpiffalse shown
  push 96
  call PrintInt
shown:
  stop
)";
}

std::string ImageLines() {
    return std::string(kEarlierLines) + "native CreateMyChild index=" + std::to_string(kDemoCreateMyChildNative) +
           "\n" + DemoTankImageLines();
}

}  // namespace

std::string DemoTankImageLines() {
    const int natives[] = {kDemoGetEntityFromNameNative, kDemoSwitchToDestroyedClumpNative,
                           kDemoSetRestrictedTankTargetZoneNative};
    const int messages[] = {kDemoTankAimMessage, kDemoTankWatchMessage};
    std::string lines;
    for (int i = 0; i < 3; ++i)
        lines += "native " + std::string(kNativeNames[i]) + " index=" + std::to_string(natives[i]) + "\n";
    for (int i = 0; i < 2; ++i)
        lines += "message " + std::string(kMessageNames[i]) + " index=" + std::to_string(messages[i]) + "\n";
    return lines;
}

void AddDemoTankRecords(CommandStreamWriter& w) {
    // A truck of its own, without cover points: no soldier of the level
    // looks for cover out here. Full size, so that the point the AI aims
    // at, raised half the truck's height, lies inside its body.
    bankwriter::TruckOptions options;
    options.scale = 1.0f;
    options.frontCover = false;
    options.sideCover = false;
    const bankwriter::ModelDesc model =
        bankwriter::TruckModel(std::string(kDemoTankTargetKey) + "+Model", options);
    VehicleDefDesc def;
    def.key = kDemoTankTargetKey;
    def.model = bankwriter::ModelId(model);
    def.name = kDemoTankTargetName;
    def.nationality = 0;  // side 2, as the tank and the other truck
    GodRecordTree tree = VehicleDefRecords(def);
    tree.Nest(bankwriter::ModelRecords(model));
    DatabaseRecord(w, tree);
    DatabaseRecord(w, GodRecordTree(GodKey(kDemoTankTargetNameKey), GodBodies::Refs({})));
    const std::string lines = ImageLines();
    DatabaseRecord(w, GodRecordTree(GodKey(kTriggerClassKey), AssembleDemoScriptWithNames(TriggerClass(), lines)));
    DatabaseRecord(w, GodRecordTree(GodKey(kVehicleClassKey), AssembleDemoScriptWithNames(VehicleClass(), lines)));
}

void AddDemoTankObjects(CommandStreamWriter& w) {
    w.Preallocate({{"VehicleTrigger", 2}});
    // The tank, driven by its AI, which its script steers; frozen where it
    // stands, so that nothing but its turret and gun moves.
    VehicleTriggerDesc tank;
    tank.instance = {kDemoTankTriggerId, 0, 0, 1};
    tank.model = Id(kDemoTankKey);
    tank.vehicleClass = 1;
    tank.controlMode = 1;
    tank.physicsMode = 3;
    tank.scriptClass = Id(kVehicleClassKey);
    for (int i = 0; i < 3; ++i) tank.position[i] = kDemoAITankAt[i];
    tank.yawDegrees = kDemoAITankYaw;
    LevelObjectWriter tankObject = VehicleTriggerObject(tank);
    tankObject.OwnU32(27, kDemoTankShellDamage)
        .OwnU32(29, kMainGunRate)
        .OwnFloat(46, kTurretTurnSpeed)
        .OwnFloat(20, kVisionMetres)
        .OwnFloat(21, kVisionMetres)
        .TriggerId(13, Id(kTriggerClassKey));
    w.CreateInstance(false, tankObject.Bytes());

    // The truck: no crew, a script that shows its wreck; every side of it
    // takes a shell's whole damage.
    VehicleTriggerDesc truck;
    truck.instance = {kDemoTankTargetTriggerId, 0, 0, 1};
    truck.model = Id(kDemoTankTargetKey);
    truck.vehicleClass = 0;
    truck.controlMode = 3;
    truck.physicsMode = 3;
    truck.hitPoints = kDemoTankTargetHitPoints;
    truck.armour = kDemoTankTargetArmour;
    truck.scriptClass = Id(kVehicleClassKey);
    truck.namedObject = Id(kDemoTankTargetNameKey);
    for (int i = 0; i < 3; ++i) truck.position[i] = kDemoTankTargetAt[i];
    truck.yawDegrees = kDemoAITankYaw;
    LevelObjectWriter truckObject = VehicleTriggerObject(truck);
    for (int side = 39; side <= 42; ++side) truckObject.OwnFloat(side, 1.0f);
    truckObject.TriggerId(13, Id(kTriggerClassKey));
    w.CreateInstance(false, truckObject.Bytes());
}

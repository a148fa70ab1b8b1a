#include "disctool/demo_flak.h"
#include "disctool/demo_records.h"

#include "bankwriter/vehicle_models.h"
#include "cmdstream/flak_trigger_writer.h"
#include "disctool/demo_mounted.h"
#include "disctool/demo_script.h"
#include "disctool/demo_soldiers.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "godwriter/vehicle_records.h"

#include <cstdint>
#include <vector>

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kClassKey = "Scripts+ClassList+DemoFlakCrew+Filename";
// A trigger's volume above this radius is the gun's (the flak trigger's
// writer gives it 300); the gunner's is below.
constexpr float kGunnerTriggerRadius = 20.0f;
constexpr float kRadiusSplit = 100.0f;
// The gunner's role code.
constexpr int kGunnerRoleCode = 50;

const char* const kNativeNames[] = {"GetMyTriggerMetric",        "GetWeaponType",
                                    "NamedEntityExists",         "GetEntityHandle",
                                    "FlakVehicle_SetCrewMember", "FlakVehicle_ClearCrewMember",
                                    "VehicleFireWeapon",         "VehicleSecondaryTurn"};
const char* const kMessageNames[] = {"FlakGunnerDue", "FlakGunnerLeaves", "FlakTryShot"};

std::string Number(float v) { return std::to_string(v); }

// The gun's name as the two words a script pushes.
std::string NameCells() {
    const GodID id = GodKey(kDemoFlakNameKey);
    return std::to_string(id.first) + " " + std::to_string(id.second);
}

// One class for the four owners, told apart as the script starts: the
// radius of its trigger (the gun's trigger and the gun, or the gunner's
// trigger and the gunner), then whether the gun's name is bound yet (the
// gun's trigger makes the gun, whose own start finds it bound) or whether
// it holds a weapon (the gunner is unarmed; his trigger answers 0).
std::string CrewClass() {
    return R"(blob class id=0x7118 name=MP_1_FlakCrew
state 0
  entry start
  handler FlakGunnerDue gunnerdue
  handler FlakGunnerLeaves leaves
  handler FlakTryShot tryshot
start:
  push 0
  call GetMyTriggerMetric
  push )" + Number(kRadiusSplit) + R"(
  greater ff
  jumpiffalse crewside
  push )" + NameCells() + R"(
  call NamedEntityExists
  jumpiffalse makegun
  push 0.5
  push FlakTryShot
  push 0
  call RegisterTimer
  pop
  stop
makegun:
  call CreateMyChild
  pop
  push 80
  call PrintInt
  stop
crewside:
  call GetWeaponType
  push -1
  equal
  jumpiffalse gunnertrigger
  push )" + std::to_string(kGunnerRoleCode) + R"(
  push )" + NameCells() + R"(
  call GetEntityHandle
  call FlakVehicle_SetCrewMember
  push 81
  call PrintInt
  push )" + Number(kDemoFlakGunnerSeconds) + R"(
  push FlakGunnerLeaves
  push 0
  call RegisterTimer
  pop
  stop
gunnertrigger:
  push )" + Number(kDemoFlakGunnerDelay) + R"(
  push FlakGunnerDue
  push 0
  call RegisterTimer
  pop
  stop
gunnerdue:
  call CreateMyChild
  pop
  stop
leaves:
  push )" + std::to_string(kGunnerRoleCode) + R"(
  push )" + NameCells() + R"(
  call GetEntityHandle
  push 1
  call FlakVehicle_ClearCrewMember
  push 82
  call PrintInt
  stop
tryshot:
  push 1.0
  call VehicleSecondaryTurn
  push 0
  call VehicleFireWeapon
  jumpiffalse again
  push 83
  call PrintInt
again:
  push 0.5
  push FlakTryShot
  push 0
  call RegisterTimer
  pop
  stop
)";
}

}  // namespace

std::string DemoFlakImageLines() {
    std::string lines;
    int n = kDemoFlakFirstNative;
    for (const char* name : kNativeNames) lines += "native " + std::string(name) + " index=" + std::to_string(n++) + "\n";
    n = kDemoFlakFirstMessage;
    for (const char* name : kMessageNames) lines += "message " + std::string(name) + " index=" + std::to_string(n++) + "\n";
    return lines;
}

void AddDemoFlakRecords(CommandStreamWriter& w) {
    const bankwriter::ModelDesc model = bankwriter::FlakModel(std::string(kDemoFlakKey) + "+Model", 0.5f);
    VehicleDefDesc def;
    def.key = kDemoFlakKey;
    def.model = bankwriter::ModelId(model);
    def.name = kDemoFlakName;
    def.nationality = 0;  // side 2, as the truck: the cover fight's soldiers leave it be
    def.projectileSpeed[0] = 40.0f;
    def.reloadSeconds[0] = 1.0f;
    def.clipSize[0] = 3;
    GodRecordTree tree = VehicleDefRecords(def);
    tree.Nest(bankwriter::ModelRecords(model));
    DatabaseRecord(w, tree);
    DatabaseRecord(w, GodRecordTree(GodKey(kDemoFlakNameKey), GodBodies::Refs({})));
    const std::string imageLines = "native PrintInt index=2\nnative RegisterTimer index=11\nnative CreateMyChild index=" +
                                   std::to_string(kDemoCreateMyChildNative) + "\n" + DemoFlakImageLines();
    DatabaseRecord(w, GodRecordTree(GodKey(kClassKey), AssembleDemoScriptWithNames(CrewClass(), imageLines)));
}

void AddDemoFlakObjects(CommandStreamWriter& w) {
    w.Preallocate({{"FlakTrigger", 1}, {"SoldierTrigger", 1}});
    FlakTriggerDesc gun;
    gun.vehicle.instance = {0x1A0, 0, 0, 1};
    gun.vehicle.model = Id(kDemoFlakKey);
    gun.vehicle.vehicleClass = 1;
    // Scripted: the gun has a script of its own, and no AI drives it.
    gun.vehicle.controlMode = 3;
    gun.vehicle.physicsMode = 3;
    gun.vehicle.scriptClass = Id(kClassKey);
    gun.vehicle.namedObject = Id(kDemoFlakNameKey);
    for (int i = 0; i < 3; ++i) gun.vehicle.position[i] = kDemoFlakAt[i];
    gun.arcDegrees = kDemoFlakArc;
    gun.gunner = 1;
    gun.loader = 0;
    gun.reserve = 0;
    // Its shells carry no damage, and it sees no farther than its own
    // carriage, so that it never takes a target.
    gun.weaponDamage = 0;
    gun.weaponRate = 1;
    gun.turretTurnSpeed = 30.0f;
    gun.vision = 1.0f;
    LevelObjectWriter object = FlakTriggerObject(gun);
    object.TriggerId(13, Id(kClassKey));
    w.CreateInstance(false, object.Bytes());

    // The gunner carries no weapon: he cannot hurt anyone, and his script
    // knows him by it. His trigger names the gun he belongs to.
    LevelObjectWriter gunner("SoldierTrigger", {0x1A1, 0, 0, 1});
    gunner.OwnString(1, kDemoFlakGunnerName)
        .OwnId(3, Id(kDemoRiflemanKey))
        .OwnId(7, Id(kClassKey))
        .OwnId(37, Id(kDemoFlakNameKey))
        .OwnU32(11, 0)
        .OwnU32(22, 100)
        .OwnFloat(16, 120.0f)
        .OwnFloat(17, 90.0f)
        .TriggerId(13, Id(kClassKey))
        .Volume(0, kGunnerTriggerRadius, 0.0f, 0.0f)
        .At(kDemoFlakGunnerAt[0], kDemoFlakGunnerAt[1], kDemoFlakGunnerAt[2]);
    w.CreateInstance(false, gunner.Bytes());
}

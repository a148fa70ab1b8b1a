#include "disctool/demo_gunner.h"
#include "disctool/demo_records.h"

#include "animwriter/twin_gun_anims.h"
#include "bankwriter/twin_gun_model.h"
#include "bankwriter/vehicle_models.h"
#include "cmdstream/level_object_writer.h"
#include "cmdstream/vehicle_trigger_writer.h"
#include "disctool/demo_combat.h"
#include "disctool/demo_cover_fight.h"
#include "disctool/demo_mounted.h"
#include "disctool/demo_particles.h"
#include "disctool/demo_script.h"
#include "disctool/demo_soldiers.h"
#include "disctool/demo_tank.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "godwriter/vehicle_records.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kGunClassKey = "Scripts+ClassList+DemoGunnerGun+Filename";
constexpr const char* kGunnerClassKey = "Scripts+ClassList+DemoGunner+Filename";
constexpr const char* kGunnerTriggerClassKey = "Scripts+ClassList+DemoGunnerTrigger+Filename";
constexpr const char* kTargetClassKey = "Scripts+ClassList+DemoGunTarget+Filename";
constexpr const char* kTargetTriggerClassKey = "Scripts+ClassList+DemoGunTargetTrigger+Filename";
constexpr const char* kTargetKey = "Demo+Vehicles+GunTarget";
constexpr const char* kTargetNameKey = "Demo+Names+GunTarget";
constexpr const char* kGunnerName = "Gunner";

constexpr int kTwinKind = 4;
// Trigger bits of who may take the gun: AI soldiers of the player's side
// only, so that the cover fight's soldiers never search it for cover.
constexpr std::uint32_t kUsableBySideAI = 0x2;
// The gunner sees 8 m: the truck, and nothing of the level behind the wall.
constexpr float kGunnerVisionMetres = 8.0f;

const char* const kNativeNames[] = {"SetCoverPoint", "SnapToCover", "AllowFiring", "SetGravity",
                                    "DetachFromMountedWeapon"};
const int kNatives[] = {kDemoSetCoverPointNative, kDemoSnapToCoverNative, kDemoAllowFiringNative,
                        kDemoSetGravityNative, kDemoDetachFromMountedWeaponNative};
const char* const kMessageNames[] = {"OKToFireMountedWeapon", "StopFiringMountedWeapon args=2", "OutOfAmmo",
                                     "GunnerDue", "GunnerBurstEnd", "GunnerPauseEnd", "GunnerWatch"};
const int kMessages[] = {kDemoOKToFireMessage,        kDemoStopFiringMessage,     kDemoOutOfAmmoMessage,
                         kDemoGunnerDueMessage,       kDemoGunnerBurstEndMessage, kDemoGunnerPauseEndMessage,
                         kDemoGunnerWatchMessage};

std::string Number(float v) { return std::to_string(v); }

std::string Timer(float seconds, const char* message) { return DemoTimerLines(Number(seconds), message); }

// The gun's trigger makes the gun half a second in, once the level's
// models are in, and tells who takes and leaves it.
std::string GunClass() {
    return R"(blob class id=0x7114 name=MP_1_GunnerGun
state 0
  entry start
  handler GunnerDue due
  handler EntityAttachedToWeapon taken
  handler EntityDetachedFromWeapon left
start:
)" + Timer(0.5f, "GunnerDue") +
           R"(  stop
due:
  call CreateMyChild
  pop
  push 150
  call PrintInt
  stop
taken:
  push 153
  call PrintInt
  stop
left:
  push 154
  call PrintInt
  stop
)";
}

// The gunner's trigger brings him in once the gun stands.
std::string GunnerTriggerClass() {
    return R"(blob class id=0x7125 name=MP_1_GunnerTrigger
state 0
  entry start
  handler GunnerDue due
start:
)" + Timer(kDemoGunnerDelay, "GunnerDue") +
           R"(  stop
due:
  call CreateSoldier
  pop
  stop
)";
}

// The gunner stands on no floor out here: he keeps his height. He takes
// the truck for his target and the gun's node for his cover point, which
// makes him remember the gun there, and snaps to it, which mans the gun.
// While the gun says it is on target he fires a burst, then pauses; every
// second he looks at the truck's hit points and, with none left, leaves
// the gun.
std::string GunnerClass() {
    return R"(blob class id=0x7115 name=MP_1_Gunner
state 0
  handler 7 appeared
  handler OKToFireMountedWeapon fire
  handler OutOfAmmo dry
  handler GunnerWatch watch
state 1
  handler GunnerBurstEnd burstend
  handler OutOfAmmo dry
  handler GunnerWatch watch
state 2
  handler GunnerPauseEnd pauseend
  handler OutOfAmmo dry
  handler GunnerWatch watch
state 3
appeared:
  push 0
  call SetGravity
  push 151
  call PrintInt
  push )" + DemoKeyCells(kTargetNameKey) + R"(
  call GetEntityFromName
  call SetMyTarget
  push )" + DemoKeyCells(kDemoGunnerNodeKey) + R"(
  call SetCoverPointFromName
  call SetCoverPoint
  push 152
  call PrintInt
  call SnapToCover
  call PrintInt
)" + Timer(1.0f, "GunnerWatch") +
           R"(  stop
fire:
  push 1
  call AllowFiring
  push 155
  call PrintInt
)" + Timer(kDemoGunnerBurst, "GunnerBurstEnd") +
           R"(  gotostate 1
burstend:
  push 0
  call AllowFiring
  push 156
  call PrintInt
)" + Timer(kDemoGunnerPause, "GunnerPauseEnd") +
           R"(  gotostate 2
pauseend:
  gotostate 0
dry:
  push 157
  call PrintInt
  stop
watch:
  push )" + DemoKeyCells(kTargetNameKey) + R"(
  call GetEntityFromName
  call GetHitPoints
  push 0
  greater
  jumpiffalse ceasefire
)" + Timer(1.0f, "GunnerWatch") +
           R"(  stop
ceasefire:
  push 0
  call AllowFiring
  call DetachFromMountedWeapon
  push 159
  call PrintInt
  gotostate 3
)";
}

// The truck's trigger makes it as the level starts; the truck shows its
// wreck once its hits leave it no hit points.
std::string TargetTriggerClass() {
    return R"(blob class id=0x7127 name=MP_1_GunTargetTrigger
state 0
  entry start
start:
  call CreateMyChild
  pop
  stop
)";
}

std::string TargetClass() {
    return R"(blob class id=0x7126 name=MP_1_GunTarget
state 0
  handler HitByBullet hit
state 1
hit:
  call GetMyAIObjectPointer
  call GetHitPoints
  push 0
  greater
  jumpiffalse wrecked
  stop
wrecked:
  call SwitchToDestroyedClump
  pop
  push 158
  call PrintInt
  gotostate 1
)";
}

Bytes Script(const std::string& source) {
    return AssembleDemoScriptWithNames(source, "native PrintInt index=2\n" + DemoSoldierImageLines() +
                                                   DemoCombatImageLines() + DemoCoverFightImageLines() +
                                                   DemoMountedImageLines() + DemoTankImageLines() +
                                                   DemoGunnerImageLines());
}

}  // namespace

std::string DemoGunnerImageLines() {
    std::string lines;
    for (int i = 0; i < 5; ++i)
        lines += "native " + std::string(kNativeNames[i]) + " index=" + std::to_string(kNatives[i]) + "\n";
    for (int i = 0; i < 7; ++i) {
        const std::string name = kMessageNames[i];
        const std::size_t space = name.find(' ');
        lines += "message " + name.substr(0, space) + " index=" + std::to_string(kMessages[i]) +
                 (space == std::string::npos ? "" : name.substr(space)) + "\n";
    }
    return lines;
}

void AddDemoTwinGunClips(animwriter::Bank& bank) {
    const animwriter::Bank twin = animwriter::TwinGunBank(animwriter::TwinGunClipNames{}, 0.1f, kDemoSparkParticle);
    bank.entries.insert(bank.entries.end(), twin.entries.begin(), twin.entries.end());
}

void AddDemoGunnerRecords(CommandStreamWriter& w) {
    const animwriter::TwinGunClipNames clips;
    DatabaseRecord(w, bankwriter::MountedKindAsset(kDemoTwinKindKey, kTwinKind,
                                                   bankwriter::TwinGunModel(kDemoTwinModelKey),
                                                   {clips.fire, clips.altFire, clips.rest}));
    // A truck of its own, without cover points, full size (the AI's aim
    // point, half its height up, lies inside its body).
    bankwriter::TruckOptions options;
    options.frontCover = false;
    options.sideCover = false;
    const bankwriter::ModelDesc model = bankwriter::TruckModel(std::string(kTargetKey) + "+Model", options);
    VehicleDefDesc def;
    def.key = kTargetKey;
    def.model = bankwriter::ModelId(model);
    def.name = kDemoGunTargetName;
    def.nationality = 0;  // side 2: the gunner's enemy
    GodRecordTree tree = VehicleDefRecords(def);
    tree.Nest(bankwriter::ModelRecords(model));
    DatabaseRecord(w, tree);
    DatabaseRecord(w, GodRecordTree(GodKey(kTargetNameKey), GodBodies::Refs({})));
    DatabaseRecord(w, GodRecordTree(GodKey(kDemoGunnerNodeKey), GodBodies::Refs({})));
    DatabaseRecord(w, GodRecordTree(GodKey(kGunClassKey), Script(GunClass())));
    DatabaseRecord(w, GodRecordTree(GodKey(kGunnerClassKey), Script(GunnerClass())));
    DatabaseRecord(w, GodRecordTree(GodKey(kGunnerTriggerClassKey), Script(GunnerTriggerClass())));
    DatabaseRecord(w, GodRecordTree(GodKey(kTargetClassKey), Script(TargetClass())));
    DatabaseRecord(w, GodRecordTree(GodKey(kTargetTriggerClassKey), Script(TargetTriggerClass())));
}

void AddDemoGunnerObjects(CommandStreamWriter& w) {
    w.Preallocate({{"CMountedWeaponBehavior", 1}, {"MountedWeaponTrigger", 1}, {"SoldierTrigger", 1},
                   {"VehicleTrigger", 1}});
    // The twin gun: five shots a second from each barrel pair in turn, a
    // narrow spread, a 120-degree yaw arc and a 60-degree pitch arc.
    LevelObjectWriter behaviour("CMountedWeaponBehavior", {0x152, 0, 0, 1});
    behaviour.OwnU32(0, kTwinKind)
        .OwnFloat(1, 60.0f)
        .OwnVec3(2, 0.0f, 0.0f, bankwriter::kTwinGunMuzzleZ)
        .OwnFloat(3, 40.0f)
        .OwnFloat(4, 0.2f)
        .OwnU32(5, static_cast<std::uint32_t>(kDemoGunnerDamage))
        .OwnFloat(6, 0.5f)
        .OwnU32(8, 30)
        .OwnFloat(26, 60.0f)
        .OwnFloat(27, 120.0f)
        .OwnFloat(30, 40.0f)
        .OwnFloat(38, 5.0f)
        .OwnFloat(39, 10.0f)
        .OwnFloat(40, 20.0f)
        .OwnFloat(41, 40.0f)
        // Its bullets' tracers: pale, 30 to 50 long.
        .OwnU32(31, 0x80fff0c8u)
        .OwnU32(32, 0)
        .OwnFloat(33, 1.0f)
        .OwnFloat(34, 1.0f)
        .OwnFloat(35, 30.0f)
        .OwnFloat(36, 20.0f)
        .OwnFloat(37, 0.0f);
    w.CreateInstance(false, behaviour.Bytes());
    const float yaw = kDemoGunnerGunYaw * 3.14159265f / 180.0f;
    const float c = std::cos(yaw), s = std::sin(yaw);
    LevelObjectWriter gun("MountedWeaponTrigger", {0x153, 0, 0, 1});
    gun.OwnU32(1, kTwinKind)
        .OwnU32(3, 0)
        .OwnU32(4, 12)  // rounds for the gunner: he runs dry now and then
        .OwnU32(5, kUsableBySideAI)
        .OwnU32(7, 1)
        .OwnU32(8, 1)
        .OwnU32(9, 1)
        .OwnFloat(10, -1.0f)
        .OwnFloat(11, -1.0f)
        .OwnU32(12, 0xFFFFFFFFu)
        .OwnU32(13, 0xFFFFFFFFu)
        .TriggerId(13, Id(kGunClassKey))
        .Volume(0, 10.0f, 0.0f, 0.0f)
        .Placement({c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c, kDemoGunnerGunAt[0], kDemoGunnerGunAt[1],
                    kDemoGunnerGunAt[2]});
    w.CreateInstance(false, gun.Bytes());

    // The gunner: of the player's side, unarmed but for the gun.
    LevelObjectWriter gunner("SoldierTrigger", {0x154, 0, 0, 1});
    gunner.OwnString(1, kGunnerName)
        .OwnId(3, Id(kDemoRiflemanKey))
        .OwnId(7, Id(kGunnerClassKey))
        .OwnU32(11, 0)
        .OwnU32(22, 100)
        .OwnFloat(16, 120.0f)
        .OwnFloat(17, 90.0f)
        .OwnFloat(18, kGunnerVisionMetres)
        .OwnFloat(19, kGunnerVisionMetres)
        .TriggerId(13, Id(kGunnerTriggerClassKey))
        .Volume(0, 20.0f, 0.0f, 0.0f)
        .At(kDemoGunnerNodeAt[0], kDemoGunnerNodeAt[1], kDemoGunnerNodeAt[2]);
    w.CreateInstance(false, gunner.Bytes());

    // The truck: no crew, frozen where it stands; every side of it takes a
    // bullet's whole damage.
    VehicleTriggerDesc truck;
    truck.instance = {0x155, 0, 0, 1};
    truck.model = Id(kTargetKey);
    truck.vehicleClass = 0;
    truck.controlMode = 3;
    truck.physicsMode = 3;
    truck.hitPoints = kDemoGunTargetHitPoints;
    truck.armour = kDemoGunTargetArmour;
    truck.scriptClass = Id(kTargetClassKey);
    truck.namedObject = Id(kTargetNameKey);
    for (int i = 0; i < 3; ++i) truck.position[i] = kDemoGunTargetAt[i];
    truck.yawDegrees = 0.0f;
    LevelObjectWriter truckObject = VehicleTriggerObject(truck);
    for (int side = 39; side <= 42; ++side) truckObject.OwnFloat(side, 1.0f);
    truckObject.TriggerId(13, Id(kTargetTriggerClassKey));
    w.CreateInstance(false, truckObject.Bytes());
}

#include "disctool/demo_soldiers.h"
#include "disctool/demo_records.h"

#include "disctool/demo_animated.h"

#include "bankwriter/face_head_model.h"
#include "bankwriter/model_writer.h"
#include "cmdstream/level_object_writer.h"
#include "disctool/demo_ai_walk.h"
#include "disctool/demo_particles.h"
#include "disctool/demo_script.h"
#include "disctool/demo_weapons.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"

#include <cstdint>
#include <vector>

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

using Bytes = std::vector<std::uint8_t>;

// The natives and messages after the level image's own (natives 0-7,
// messages 0-6).
constexpr const char* kImageLines = R"(native ToggleCCESSPoolCreation index=8
native SetCCESSPoolManager index=9
native SetCCESSPoolManagerState index=10
native RegisterTimer index=11
native DestroySelf index=12
native GetPerformanceValue index=13
native SetPerformanceValue index=14
native GetTurnAmount index=15
native SetDeadFlag index=16
native SetSplinePathFromName index=17
native SetAIFlag index=18
native SetAIMode index=19
native GetSplineLength index=20
native GetLocalYawAngleToPathPoint index=21
message SetDeletionDelay index=7 args=1
message SoldierDown index=8
message SoldierGone index=9
message PoolsOn index=10
message SplinePath_ArrivedATDestination index=11
message AIAction_Idle index=12
message OfficerLooks index=13
message TargetSeen index=15 args=1
message TargetLostLOS index=16 args=1
message AIAction_HearSound index=17 args=7
message ShootingPathBlocked index=18 args=1
)";

// A rifleman prints 11 as it appears (with its performance byte 3 set to
// 300's low byte: 44, and its animation's turn: 0) and falls dead a second
// later (12); it lies a second, its weapon dropping, before it goes (13).
// From its attach point PTa1 (its frame, as its model has no such point) a
// spawner raises dust every half second (the riding crate lays the trail).
const char* const kRiflemanClass = R"(blob class id=0x7034 name=MP_1_Rifleman
state 0
  handler SetDeletionDelay appeared
  handler SoldierDown down
  handler SoldierGone gone
appeared:
  push 11
  call PrintInt
  push 3 300
  call SetPerformanceValue
  push 3
  call GetPerformanceValue
  call PrintInt
  call GetTurnAmount
  call PrintInt
  push 4325379
  push -1
  push 1.0
  push 1
  push 0.5
  push 0.0
  push 0
  call SpawnParticleSpawner
  push 1.0
  push SoldierDown
  push 0
  call RegisterTimer
  pop
  stop
down:
  push 12
  call PrintInt
  push 1
  call SetDeadFlag
  push 1.0
  push SoldierGone
  push 0
  call RegisterTimer
  pop
  stop
gone:
  push 13
  call PrintInt
  push 0
  call DestroySelf
  stop
)";

// An officer prints 21 as it appears, then takes the demo's spline (prints
// its length, rounded: 380), obstacle avoidance and the spline mode (prints
// 0, the mode's answer) and the yaw to its path point in its own frame (90
// straight ahead): -109 as it starts, facing +z with the path behind it,
// back towards the middle crate the player stands on; two seconds on it
// prints 90, its controller having turned it to its path. Its walk forward
// would be its walking animation's root motion; the demo's figures have no
// skeleton and play none, so it turns on its spot. At the spline's end it would print 22; its squad's
// idle action prints 23. What it perceives it prints too: its target seen
// 24, lost from sight 25, a noise heard 26 and a blocked shot 27. It takes
// part in trigger volumes; handed a task, it starts it.
std::string WalkSplineCells();

std::string OfficerClass() {
    return std::string(R"(blob class id=0x7035 name=MP_1_Officer
state 0
  handler 7 appeared
  handler 11 arrived
  handler 12 idle
  handler 13 looks
  handler TargetSeen seen
  handler TargetLostLOS lost
  handler AIAction_HearSound heard
  handler ShootingPathBlocked blocked
  handler )" + std::to_string(kDemoAddTaskToObjectMessage) + R"( task
appeared:
  push 1
  call )" + std::to_string(kDemoSetTriggerCollisionNative) + R"(
  push 21
  call 2
  push )") + WalkSplineCells() + R"(
  call 17
  call 20
  convert ftoi
  call 2
  push 1
  call 18
  push 32
  call 19
  call 2
  call 21
  convert ftoi
  call 2
  push 2.0
  push 13
  push 0
  call 11
  pop
  stop
looks:
  call 21
  convert ftoi
  call 2
  stop
arrived:
  push 22
  call 2
  stop
idle:
  push 23
  call 2
  stop
seen:
  push 24
  call 2
  stop
lost:
  push 25
  call 2
  stop
heard:
  push 26
  call 2
  stop
blocked:
  push 27
  call 2
  stop
task:
  starttask )" + std::to_string(kDemoObjectiveTaskId) + R"(
  stop
)";
}

// A soldier trigger enrols itself in its side's pool (prints 10).
const char* const kSoldierTriggerClass = R"(blob class id=0x7036 name=MP_1_SoldierTrigger
state 0
  entry start
start:
  push 1
  call ToggleCCESSPoolCreation
  push 10
  call PrintInt
  stop
)";

// The pool trigger becomes the manager and switches it on a second and a
// half into the level (prints 30), once the sections' floors are in: a
// soldier made before them would fall through.
const char* const kPoolTriggerClass = R"(blob class id=0x7037 name=MP_1_PoolTrigger
state 0
  entry start
  handler PoolsOn on
start:
  push 1
  call SetCCESSPoolManager
  push 1.5
  push PoolsOn
  push 0
  call RegisterTimer
  pop
  stop
on:
  push 1
  call SetCCESSPoolManagerState
  push 30
  call PrintInt
  stop
)";

constexpr const char* kRiflemanClassKey = "Scripts+ClassList+DemoRifleman+Filename";
constexpr const char* kOfficerClassKey = "Scripts+ClassList+DemoOfficer+Filename";
constexpr const char* kSoldierTriggerClassKey = "Scripts+ClassList+DemoSoldierTrigger+Filename";
constexpr const char* kPoolTriggerClassKey = "Scripts+ClassList+DemoPoolTrigger+Filename";

// Character definition kinds: 1 fights for side 1, 0 for side 2.
constexpr std::uint32_t kRiflemanKind = 1;
constexpr std::uint32_t kOfficerKind = 0;
// Pickup type the rifleman's weapon drops as.
constexpr std::uint32_t kDroppedRifle = 5;
constexpr std::uint32_t kOfficerHitPoints = 300;
// The node whose motion the game takes for the character's own.
constexpr int kRootMotionNode = 100;

// The walk spline's name as the two cells of a pushed GodID.
std::string WalkSplineCells() {
    const GodID id = GodKey(kDemoWalkSplineName);
    return std::to_string(id.first) + " " + std::to_string(id.second);
}

// A class script with the image's natives and messages defined by name
// (and the level image's PrintInt), after its first line: the scripts call
// them by name, so that the image may renumber them.
Bytes Script(const char* source) {
    return AssembleDemoScriptWithNames(source, "native PrintInt index=2\n" + std::string(kImageLines) +
                                                   DemoParticleImageLines());
}

// A box of half extents (x, y, z) whose centre stands y0 above the model's
// origin: the soldier's root is at its feet, and a head or hat not posed
// on a skeleton stands at the root.
bankwriter::ModelDesc BoxModel(const std::string& key, RwV3d half, float y0, std::uint8_t r, std::uint8_t g,
                               std::uint8_t b) {
    bankwriter::ModelDesc model;
    model.key = key;
    rwwriter::MaterialDesc cloth;
    cloth.colour[0] = r;
    cloth.colour[1] = g;
    cloth.colour[2] = b;
    rwwriter::GeometryDesc box = rwwriter::BoxGeometry(1.0f, cloth);
    for (RwV3d& v : box.vertices) v = RwV3d{v.x * half.x, v.y * half.y + y0, v.z * half.z};
    box.flags |= 0x40;  // in its cloth's colour
    model.geometry.geometries.push_back(box);
    // Drawn, and met by collision tests: the body's is the collision model too.
    model.geometry.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x05});
    return model;
}

// A character definition: body (kind 1), head (kind 2) and optional hat
// (kind 3) through references, and its kind value (kind 7).
GodRecordTree CharacterDef(const std::string& key, std::uint32_t kind, const bankwriter::ModelDesc& body,
                           const bankwriter::ModelDesc& head, const bankwriter::ModelDesc* hat) {
    std::vector<GodBodies::Ref> refs = {{2, GodKey(key + "+Ref1")}, {1, GodKey(key + "+Ref0")}};
    if (hat) refs.push_back({3, GodKey(key + "+Ref2")});
    refs.push_back({7, GodKey(key + "+Kind")});
    GodRecordTree tree(GodKey(key), GodBodies::Refs(refs));
    tree.Nest(GodRecordTree(GodKey(key + "+Ref0"), GodBodies::Refs({{1, bankwriter::ModelId(body)}})));
    tree.Nest(GodRecordTree(GodKey(key + "+Ref1"), GodBodies::Refs({{1, bankwriter::ModelId(head)}})));
    if (hat) tree.Nest(GodRecordTree(GodKey(key + "+Ref2"), GodBodies::Refs({{1, bankwriter::ModelId(*hat)}})));
    tree.Nest(GodRecords::Value(GodKey(key + "+Kind"), kind));
    return tree;
}

LevelObjectWriter SoldierTriggerObject(const CmdId16& instance, const std::string& character, const char* soldierClass,
                                       const char* name, float x, float z) {
    LevelObjectWriter t("SoldierTrigger", instance);
    t.OwnString(1, name)
        .OwnId(3, Id(character))
        .OwnId(7, Id(soldierClass))
        .OwnU32(11, 0)    // pool slot 0
        .OwnU32(22, 100)  // hit points
        .OwnFloat(16, 120.0f)  // views 120 degrees across
        .OwnFloat(17, 90.0f)   // and 90 up and down
        .OwnId(38, Id(kDemoNPCRifleDataKey))
        .OwnId(39, Id(kDemoNPCGrenadeDataKey))
        .TriggerId(13, Id(kSoldierTriggerClassKey))
        .Volume(0, 20.0f, 0.0f, 0.0f)
        .At(x, 0.0f, z);
    return t;
}

}  // namespace

std::string DemoSoldierImageLines() { return kImageLines; }

namespace {

// A figure 180 high: a body to the shoulders, the head and a flat hat.
bankwriter::ModelDesc DemoBodyModel() {
    return BoxModel("Demo+Characters+Body", {22.0f, 72.0f, 14.0f}, 72.0f, 90, 110, 70);
}

}  // namespace

void AddDemoSoldierBodyRecords(CommandStreamWriter& w) { DatabaseRecord(w, bankwriter::ModelRecords(DemoBodyModel())); }

void AddDemoSoldierRecords(CommandStreamWriter& w) {
    const bankwriter::ModelDesc body = DemoBodyModel();
    const bankwriter::ModelDesc head = BoxModel("Demo+Characters+Head", {11.0f, 12.0f, 11.0f}, 158.0f, 220, 180, 150);
    const bankwriter::ModelDesc hat = BoxModel(kDemoHatKey, {15.0f, 5.0f, 15.0f}, 175.0f, 70, 80, 60);
    // The rifleman's head has a face the face clips move.
    const bankwriter::ModelDesc skinned = bankwriter::FaceHeadModel("Demo+Characters+SkinnedHead", head);
    GodRecordTree rifleman = CharacterDef(kDemoRiflemanKey, kRiflemanKind, body, skinned, &hat);
    for (const bankwriter::ModelDesc* m : {&body, &skinned, &hat}) rifleman.Nest(bankwriter::ModelRecords(*m));
    DatabaseRecord(w, rifleman);
    // The officer's head has no skin: its offsets are 0.
    GodRecordTree officer = CharacterDef(kDemoOfficerKey, kOfficerKind, body, head, nullptr);
    officer.Nest(bankwriter::ModelRecords(head));
    DatabaseRecord(w, officer);
    DatabaseRecord(w, GodRecordTree(GodKey(kDemoOfficerNameKey), GodBodies::Refs({})));
    // The walking figure: a blue body on the root-motion node (100), the
    // officer's head.
    bankwriter::ModelDesc walking = BoxModel("Demo+Characters+WalkingBody", {22.0f, 72.0f, 14.0f}, 72.0f, 60, 70, 150);
    rwwriter::FrameDesc root;
    root.parent = 0;
    root.nodeId = kRootMotionNode;
    root.hierarchy = {{kRootMotionNode, 1}};
    walking.geometry.frames.push_back(root);
    GodRecordTree walker = CharacterDef(kDemoWalkingFigureKey, kRiflemanKind, walking, head, nullptr);
    walker.Nest(bankwriter::ModelRecords(walking));
    DatabaseRecord(w, walker);
    DatabaseRecord(w, GodRecordTree(GodKey(kRiflemanClassKey), Script(kRiflemanClass)));
    DatabaseRecord(w, GodRecordTree(GodKey(kOfficerClassKey), Script(OfficerClass().c_str())));
    DatabaseRecord(w, GodRecordTree(GodKey(kSoldierTriggerClassKey), Script(kSoldierTriggerClass)));
    DatabaseRecord(w, GodRecordTree(GodKey(kPoolTriggerClassKey), Script(kPoolTriggerClass)));
}

void AddDemoSoldierObjects(CommandStreamWriter& w) {
    w.Preallocate({{"SoldierTrigger", 2}, {"CCESSPoolTrigger", 1}});
    LevelObjectWriter rifleman =
        SoldierTriggerObject({0x70, 0, 0, 1}, kDemoRiflemanKey, kRiflemanClassKey, "Rifleman", 500.0f, 330.0f);
    rifleman.OwnU32(42, kDroppedRifle).OwnU32(43, 1);  // its rifle drops as a pickup
    w.CreateInstance(false, rifleman.Bytes());
    w.CreateInstance(false, SoldierTriggerObject({0x71, 0, 0, 1}, kDemoOfficerKey, kOfficerClassKey, "Officer", 580.0f,
                                                 340.0f)
                                .OwnId(0, Id(kDemoOfficerNameKey))
                                .OwnU32(22, kOfficerHitPoints)  // the runner's burst leaves him standing
                                .Bytes());
    // Slot 0 keeps one soldier of each side, refilled at once.
    LevelObjectWriter pool("CCESSPoolTrigger", {0x72, 0, 0, 1});
    pool.OwnU32(0, 1).OwnU32(1, 1).OwnFloat(9, 0.0f).OwnFloat(10, 0.0f).OwnU32(11, 1).OwnU32(12, 1);
    pool.TriggerId(13, Id(kPoolTriggerClassKey)).Volume(0, 10.0f, 0.0f, 0.0f).At(700.0f, 0.0f, 380.0f);
    w.CreateInstance(false, pool.Bytes());
}

#include "disctool/demo_generators.h"
#include "disctool/demo_records.h"

#include "disctool/demo_mounted.h"
#include "disctool/demo_paint.h"
#include "disctool/demo_particles.h"
#include "disctool/demo_script.h"
#include "disctool/demo_soldiers.h"

#include "animwriter/model_container_writer.h"
#include "bankwriter/model_writer.h"
#include "cmdstream/level_object_writer.h"
#include "cmdstream/projectile_generator_trigger_writer.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "rwwriter/object_writers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

using Bytes = std::vector<std::uint8_t>;

// The kinds of the four fixed guns: a turret, a gunner figure, a post and
// the nest's base that carries the turret.
constexpr int kTurretKind = 2, kGunnerKind = 3, kPostKind = 5, kBaseKind = 6;
constexpr const char* kBaseModel = "Demo+Generator+BaseModel";
constexpr const char* kBaseKindKey = "Demo+Generator+BaseKind";
constexpr const char* kBaseName = "Demo+Generator+Base";
// The height of the base's top, where the turret's pivot rides.
constexpr float kBaseTop = 12.0f;
constexpr const char* kTurretModel = "Demo+Generator+TurretModel";
constexpr const char* kGunnerModel = "Demo+Generator+GunnerModel";
constexpr const char* kPostModel = "Demo+Generator+PostModel";
constexpr const char* kTurretKindKey = "Demo+Generator+TurretKind";
constexpr const char* kGunnerKindKey = "Demo+Generator+GunnerKind";
constexpr const char* kPostKindKey = "Demo+Generator+PostKind";
constexpr const char* kTurretName = "Demo+Generator+Turret";
constexpr const char* kGunnerName = "Demo+Generator+Gunner";
constexpr const char* kPostName = "Demo+Generator+Post";
constexpr const char* kClassKey = "Scripts+ClassList+DemoGenerator+Filename";

std::string ImageLines() {
    return "native PG_ManipulateProjectileGenerator index=" + std::to_string(kDemoGeneratorManipulateNative) +
           "\nnative PG_TargetNamedObjectByScript index=" + std::to_string(kDemoGeneratorTargetNamedNative) +
           "\nmessage ProjectileGeneratorFire index=" + std::to_string(kDemoGeneratorFireMessage) +
           "\nmessage StopProjectileGeneratorForever index=" + std::to_string(kDemoGeneratorStopMessage) +
           " args=1\nmessage GeneratorDue index=" + std::to_string(kDemoGeneratorDueMessage) +
           "\nmessage GeneratorOn index=" + std::to_string(kDemoGeneratorOnMessage) + "\n";
}

// Half a second in, every trigger of the class makes its child (a fixed
// gun's trigger its gun; a generator trigger makes none) and asks for a
// generator (none but for a generator trigger). A generator is kept in the
// object's variable, aimed at the post and switched on later; without the
// post it stays off (it would take the nearest enemy).
std::string TriggerClass() {
    const GodID post = GodKey(kPostName);
    return std::string(R"(blob class id=0x711B variables=1 name=MP_1_DemoGenerator
state 0
  entry start
  handler GeneratorDue due
  handler GeneratorOn on
  handler ProjectileGeneratorFire fired
  handler StopProjectileGeneratorForever stopped
start:
  push 0.5
  push GeneratorDue
  push 0
  call RegisterTimer
  pop
  stop
due:
  call CreateMyChild
  pop
  push 0
  push 0
  call PG_ManipulateProjectileGenerator
  storeobjvar 0
  loadobjvar 0
  push 0
  notequal
  jumpiffalse none
  push 80
  call PrintInt
  push )") + std::to_string(kDemoGeneratorOnSeconds) + R"(
  push GeneratorOn
  push 0
  call RegisterTimer
  pop
none:
  stop
on:
  push )" + DemoHex(post.first) + " " + DemoHex(post.second) + R"(
  call PG_TargetNamedObjectByScript
  jumpiffalse none
  loadobjvar 0
  push 2
  call PG_ManipulateProjectileGenerator
  pop
  push 81
  call PrintInt
  stop
fired:
  push 82
  call PrintInt
  stop
stopped:
  loadobjvar 0
  push 3
  call PG_ManipulateProjectileGenerator
  storeobjvar 0
  push 83
  call PrintInt
  stop
)";
}

// A painted box from min to max.
rwwriter::GeometryDesc Box(const RwV3d& min, const RwV3d& max, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return demopaint::PaintedBox(min, max, r, g, b);
}

using animwriter::AttachTag;
using rwwriter::TranslationMatrix;

bankwriter::ModelDesc Model(const char* key, const std::vector<rwwriter::GeometryDesc>& parts,
                            std::vector<animwriter::AttachPointDesc> points) {
    bankwriter::ModelDesc model;
    model.key = key;
    model.geometry.geometries = parts;
    for (std::size_t i = 0; i < parts.size(); ++i)
        model.geometry.atomics.push_back(rwwriter::AtomicDesc{0, static_cast<std::uint32_t>(i), 0x05});
    model.attachPoints = std::move(points);
    return model;
}

// The turret: a low base and a barrel along +z, its muzzle 'FIRE' at the
// barrel's end, its aim pivot 'ATMT' above the base and the gunner's place
// 'OPR0' to its right and behind.
bankwriter::ModelDesc TurretModel() {
    return Model(kTurretModel,
                 {Box({-15, 0, -15}, {15, 25, 15}, 60, 70, 50), Box({-3, 27, -10}, {3, 33, 55}, 30, 30, 30)},
                 {{AttachTag("FIRE"), 0, TranslationMatrix(0, 30, 58)},
                  {AttachTag("ATMT"), 0, TranslationMatrix(0, 30, 0)},
                  {AttachTag("OPR0"), 0, TranslationMatrix(30, 0, -25)}});
}

bankwriter::ModelDesc GunnerModel() {
    return Model(kGunnerModel, {Box({-10, 0, -8}, {10, 70, 8}, 80, 90, 60), Box({-7, 70, -7}, {7, 84, 7}, 200, 160, 130)},
                 {});
}

// The nest's base: a low platform whose 'PGN0' point, on its top and
// facing its front, carries the turret's pivot; the gunner stands on it at
// the turret's 'OPR0'.
bankwriter::ModelDesc BaseModel() {
    return Model(kBaseModel, {Box({-20, 0, -35}, {42, kBaseTop, 20}, 120, 110, 80)},
                 {{AttachTag("PGN0"), 0, TranslationMatrix(0, kBaseTop + 30, 0)}});
}

bankwriter::ModelDesc PostModel() {
    return Model(kPostModel, {Box({-6, 0, -6}, {6, 80, 6}, 200, 40, 40)}, {});
}

GodRecordTree KindAsset(const char* key, int kind, const bankwriter::ModelDesc& model) {
    const GodID number = GodKey(std::string(key) + "+Number");
    GodRecordTree tree(GodKey(key), GodBodies::Refs({{1, bankwriter::ModelId(model)}, {5, number}}));
    tree.Nest(GodRecords::Value(number, static_cast<std::uint32_t>(kind)));
    tree.Nest(bankwriter::ModelRecords(model));
    return tree;
}

void PutId(Bytes& out, const std::string& key) {
    const GodID id = GodKey(key);
    std::uint8_t b[8];
    std::memcpy(b, &id, 8);
    out.insert(out.end(), b, b + 8);
}

// A fixed gun nobody may take, named, made by the class's script.
LevelObjectWriter FixedGun(std::uint32_t instance, int kind, const char* name, const float at[3], float yaw) {
    LevelObjectWriter trigger("MountedWeaponTrigger", {instance, 0, 0, 1});
    const float r = yaw * 3.14159265358979f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    trigger.OwnId(0, Id(name))
        .OwnU32(1, static_cast<std::uint32_t>(kind))
        .OwnU32(5, 0)
        .OwnFloat(10, -1.0f)
        .OwnFloat(11, -1.0f)
        .TriggerId(13, Id(kClassKey))
        .Volume(0, 10.0f, 0.0f, 0.0f)
        .Placement({c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c, at[0], at[1], at[2]});
    return trigger;
}

}  // namespace

std::string DemoGeneratorImageLines() { return ImageLines(); }

std::vector<bankwriter::ModelDesc> DemoGeneratorModels() { return {TurretModel(), GunnerModel(), PostModel(), BaseModel()}; }

void AddDemoGeneratorRecords(CommandStreamWriter& w) {
    DatabaseRecord(w, KindAsset(kTurretKindKey, kTurretKind, TurretModel()));
    DatabaseRecord(w, KindAsset(kGunnerKindKey, kGunnerKind, GunnerModel()));
    DatabaseRecord(w, KindAsset(kPostKindKey, kPostKind, PostModel()));
    DatabaseRecord(w, KindAsset(kBaseKindKey, kBaseKind, BaseModel()));
    for (const char* name : {kTurretName, kGunnerName, kPostName, kBaseName})
        DatabaseRecord(w, GodRecordTree(GodKey(name), GodBodies::Refs({})));
    const std::string names = "native PrintInt index=2\n" + DemoSoldierImageLines() + DemoMountedImageLines() + ImageLines();
    DatabaseRecord(w, GodRecordTree(GodKey(kClassKey), AssembleDemoScriptWithNames(TriggerClass(), names)));
}

void AddDemoGeneratorObjects(CommandStreamWriter& w) {
    w.Preallocate({{"CMountedWeaponSelector", 1},
                   {"CMountedWeaponBehavior", 4},
                   {"MountedWeaponTrigger", 4},
                   {"ProjectileGeneratorTrigger", 2}});
    Bytes assets(4);
    const std::uint32_t count = 4;
    std::memcpy(assets.data(), &count, 4);
    for (const char* key : {kTurretKindKey, kGunnerKindKey, kPostKindKey, kBaseKindKey}) PutId(assets, key);
    w.CreateInstance(false, AttributePacketWriter().Section("CMountedWeaponSelector").InstanceId({0x130, 0, 0, 1})
                                .Attribute(0, assets)
                                .Bytes());
    std::uint32_t instance = 0x131;
    for (int kind : {kTurretKind, kGunnerKind, kPostKind}) {
        LevelObjectWriter behaviour("CMountedWeaponBehavior", {instance++, 0, 0, 1});
        behaviour.OwnU32(0, static_cast<std::uint32_t>(kind)).OwnFloat(30, 20.0f);
        w.CreateInstance(false, behaviour.Bytes());
    }
    // The nest stands turned 60 degrees off the post (-x), toward the near
    // edge; its generator takes that frame, and once switched on it turns
    // its turret onto the post (slowly, so that the turn can be seen) before
    // it fires. The gunner stands by it, the post at the far end of the
    // section.
    const float turretYaw = kDemoGeneratorTurretYaw;
    w.CreateInstance(false, FixedGun(0x134, kTurretKind, kTurretName, kDemoGeneratorTurretAt, turretYaw).Bytes());
    const float gunnerAt[3] = {kDemoGeneratorTurretAt[0] + 25.0f, 0.0f, kDemoGeneratorTurretAt[2] + 30.0f};
    w.CreateInstance(false, FixedGun(0x135, kGunnerKind, kGunnerName, gunnerAt, turretYaw).Bytes());
    w.CreateInstance(false, FixedGun(0x136, kPostKind, kPostName, kDemoGeneratorTargetAt, 0.0f).Bytes());
    // The base under the turret: the generator rides its 'PGN0' point, and
    // the turret's pivot with it.
    LevelObjectWriter baseBehaviour("CMountedWeaponBehavior", {0x13E, 0, 0, 1});
    baseBehaviour.OwnU32(0, kBaseKind).OwnFloat(30, 20.0f);
    w.CreateInstance(false, baseBehaviour.Bytes());
    w.CreateInstance(false, FixedGun(0x13F, kBaseKind, kBaseName, kDemoGeneratorTurretAt, turretYaw).Bytes());

    // The nest: bursts of five, a stage of two bursts on a circle of 0.6
    // and one on 0.3 before it aims at the post itself.
    ProjectileGeneratorTriggerDesc nest;
    nest.instance = {0x137, 0, 0, 1};
    nest.side = 2;
    nest.type = 0;
    nest.parent = Id(kBaseName);
    nest.attachIndex = 0;
    nest.turret = Id(kTurretName);
    nest.gunner = Id(kGunnerName);
    nest.targetMode = 1;
    nest.shotFrames = 8.0f;
    nest.clipSize = 40;
    nest.damage = 5.0f;
    nest.muzzleSpeed = 60.0f;
    // Fixed counts: making the generator draws no random numbers.
    nest.burstMin = 5;
    nest.burstMax = 5;
    nest.burstPauseMin = 40.0f;
    nest.burstPauseMax = 60.0f;
    nest.walkStepMin = 0.1f;
    nest.walkStepMax = 0.15f;
    nest.walkTurn = 10.0f;
    nest.spreadYaw = 1.0f;
    nest.spreadPitch = 1.0f;
    nest.coneHorizontal = kDemoGeneratorNestCone;
    nest.coneVertical = 60.0f;
    nest.turnRate = kDemoGeneratorTurretTurnRate;
    nest.stages[0] = {0.6f, 2, 2};
    nest.stages[1] = {0.3f, 1, 1};
    nest.scriptClass = Id(kClassKey);
    nest.position[0] = kDemoGeneratorTurretAt[0];
    nest.position[2] = kDemoGeneratorTurretAt[2];
    nest.yawDegrees = -90.0f;
    // A flash at its muzzle with each burst, following the turning barrel.
    LevelObjectWriter nestObject = ProjectileGeneratorTriggerObject(nest);
    nestObject.OwnU32(26, 1).OwnU32(27, 1).OwnId(28, Id(kDemoMuzzleFlashNumberKey));
    w.CreateInstance(false, nestObject.Bytes());

    // The mortar: one drop shell every two seconds on the high arc.
    ProjectileGeneratorTriggerDesc mortar;
    mortar.instance = {0x138, 0, 0, 1};
    mortar.side = 2;
    mortar.type = 1;
    mortar.targetMode = 1;
    mortar.shotFrames = 120.0f;
    mortar.clipSize = 100;
    mortar.damage = 0.0f;
    mortar.muzzleSpeed = 20.0f;
    mortar.burstMin = mortar.burstMax = 100;
    mortar.spreadYaw = 2.0f;
    mortar.spreadPitch = 2.0f;
    mortar.coneHorizontal = 120.0f;
    mortar.coneVertical = 179.0f;
    mortar.gravity = 0.5f;
    mortar.highArc = 1;
    mortar.scriptClass = Id(kClassKey);
    mortar.position[0] = kDemoGeneratorMortarAt[0];
    mortar.position[1] = kDemoGeneratorMortarAt[1];
    mortar.position[2] = kDemoGeneratorMortarAt[2];
    mortar.yawDegrees = -90.0f;
    w.CreateInstance(false, ProjectileGeneratorTriggerObject(mortar).Bytes());
}

#include "disctool/demo_combat.h"
#include "disctool/demo_records.h"

#include "bankwriter/model_writer.h"
#include "cmdstream/level_object_writer.h"
#include "cmdstream/weapon_def_writer.h"
#include "disctool/demo_script.h"
#include "disctool/demo_soldiers.h"
#include "bankwriter/view_weapon_models.h"
#include "disctool/demo_weapons.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "godwriter/weapon_records.h"

#include <cstring>
#include <vector>

namespace {

using demorecords::DatabaseRecord;
using demorecords::Id;

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kImageLines = R"(native CreateSoldier index=23
native GetMyAIObjectPointer index=24
native GetHitPoints index=25
message CombatDue index=19
message GrenadeAlert index=20 args=3
message HitByBullet index=21
message CombatBodyGone index=22
)";

// A fight trigger prints 50 as it starts and, once the level has run a
// while, makes its soldier and prints 51.
std::string TriggerClass() {
    return std::string(R"(blob class id=0x7039 name=MP_1_CombatTrigger
state 0
  entry start
  handler 19 due
start:
  push 50
  call 2
  push )") + std::to_string(kDemoCombatDelay) + R"(
  push 19
  push 0
  call 11
  pop
  stop
due:
  call 23
  pop
  push 51
  call 2
  stop
)";
}

// A fight soldier prints 52 as it appears and 53 when a grenade lands by
// it; a bullet that leaves it no hit points kills it (prints 54), its gun
// drops, and two seconds on its body goes (prints 55).
const char* const kSoldierClass = R"(blob class id=0x703A name=MP_1_CombatSoldier
state 0
  handler 7 appeared
  handler 20 grenade
  handler 21 hit
  handler 22 gone
appeared:
  push 52
  call 2
  stop
grenade:
  push 53
  call 2
  stop
hit:
  call 24
  call 25
  push 0
  greater
  jumpiffalse dead
  stop
dead:
  push 54
  call 2
  push 1
  call 16
  push 2.0
  push 22
  push 0
  call 11
  pop
  stop
gone:
  push 55
  call 2
  push 0
  call 12
  stop
)";

constexpr const char* kTriggerClassKey = "Scripts+ClassList+DemoCombatTrigger+Filename";
constexpr const char* kSoldierClassKey = "Scripts+ClassList+DemoCombatSoldier+Filename";
constexpr const char* kRiflePickupKey = "Demo+Pickups+PlayerRifle";
constexpr const char* kGunPickupKey = "Demo+Pickups+TargetGun";
constexpr const char* kGrenadeAssetKey = kDemoPlayerGrenadeAssetKey;
constexpr const char* kThrowNameKey = "Demo+Weapons+PlayerGrenade+ThrowAnim";

Bytes Script(const std::string& source) { return AssembleDemoScript(source.c_str()); }

void PutId(Bytes& out, const std::string& key) {
    const GodID id = GodKey(key);
    std::uint8_t b[8];
    std::memcpy(b, &id, 8);
    out.insert(out.end(), b, b + 8);
}

// A pickup asset: a box model (kind 1) and the pickup type it names (kind 2).
GodRecordTree PickupAsset(const std::string& key, int type, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    bankwriter::ModelDesc model;
    model.key = key + "+Box";
    rwwriter::MaterialDesc paint;
    paint.colour[0] = r;
    paint.colour[1] = g;
    paint.colour[2] = b;
    model.geometry.geometries.push_back(rwwriter::BoxGeometry(6.0f, paint));
    model.geometry.geometries.back().flags |= 0x40;  // in its paint: an unmodulated material draws white
    model.geometry.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x04});
    const GodID number = GodKey(key + "+Number");
    GodRecordTree tree(GodKey(key), GodBodies::Refs({{1, bankwriter::ModelId(model)}, {2, number}}));
    tree.Nest(GodRecords::Value(number, static_cast<std::uint32_t>(type)));
    tree.Nest(bankwriter::ModelRecords(model));
    return tree;
}

LevelObjectWriter SoldierObject(const CmdId16& instance, const char* name, const float* at) {
    LevelObjectWriter t("SoldierTrigger", instance);
    t.OwnString(1, name)
        .OwnId(3, Id(kDemoOfficerKey))  // an officer's figure: the other side
        .OwnId(7, Id(kSoldierClassKey))
        .OwnU32(11, 0)
        .OwnU32(22, static_cast<std::uint32_t>(kDemoTargetHitPoints))
        .OwnId(38, Id(kDemoNPCRifleDataKey))
        .OwnId(39, Id(kDemoNPCGrenadeDataKey))
        .TriggerId(13, Id(kTriggerClassKey))
        .Volume(0, 20.0f, 0.0f, 0.0f)
        .At(at[0], at[1], at[2]);
    return t;
}

}  // namespace

std::string DemoCombatImageLines() { return kImageLines; }

void AddDemoCombatRecords(CommandStreamWriter& w) {
    DatabaseRecord(w, GodRecordTree(GodKey(kTriggerClassKey), Script(TriggerClass())));
    DatabaseRecord(w, GodRecordTree(GodKey(kSoldierClassKey), Script(kSoldierClass)));
    // The player's rifle and the target's gun as pickups.
    DatabaseRecord(w, PickupAsset(kRiflePickupKey, kDemoPlayerRiflePickupType, 90, 60, 30));
    DatabaseRecord(w, PickupAsset(kGunPickupKey, static_cast<int>(kDemoTargetDropType), 40, 40, 50));
    // The grenade's weapon asset with its view model (the grenade is not
    // carried: its model comes whole with the level), and its clip's name.
    const bankwriter::ModelDesc model = bankwriter::ViewGrenadeModel();
    GodRecordTree grenade = GodRecords::WeaponData(GodKey(kGrenadeAssetKey), bankwriter::ModelId(model));
    grenade.nested.push_back(bankwriter::ModelRecords(model));
    DatabaseRecord(w, grenade);
    DatabaseRecord(w, GodRecords::String(GodKey(kThrowNameKey), kDemoGrenadeThrowClip));
}

void AddDemoCombatObjects(CommandStreamWriter& w) {
    w.Preallocate({{"SoldierTrigger", 2}, {"CPickupSelector", 1}});
    LevelObjectWriter target = SoldierObject({0xA3, 0, 0, 1}, kDemoTargetName, kDemoTargetAt);
    target.OwnU32(42, kDemoTargetDropType).OwnU32(43, kDemoTargetDropRounds);
    w.CreateInstance(false, target.Bytes());
    w.CreateInstance(false, SoldierObject({0xA4, 0, 0, 1}, kDemoSentryName, kDemoSentryAt).Bytes());

    Bytes assets(4);
    const std::uint32_t count = 2;
    std::memcpy(assets.data(), &count, 4);
    PutId(assets, kRiflePickupKey);
    PutId(assets, kGunPickupKey);
    w.CreateInstance(false, AttributePacketWriter().Section("CPickupSelector").InstanceId({0xA5, 0, 0, 1})
                                .Attribute(0, assets)
                                .Bytes());

}

void AddDemoGrenadeClips(animwriter::Bank& bank) {
    animwriter::Clip clip = animwriter::TurningClip(kDemoGrenadeThrowClip, kDemoGrenadeThrowSeconds);
    animwriter::Event release;
    release.id = 1900;
    release.tick = static_cast<std::int16_t>(kDemoGrenadeReleaseTick);
    clip.events.push_back(release);
    animwriter::Event done;
    done.id = 1;
    done.tick = static_cast<std::int16_t>(kDemoGrenadeThrowSeconds * 120.0f - 1.0f);
    clip.events.push_back(done);
    bank.entries.push_back(animwriter::Entry{clip, 0});
}

void AddDemoGrenadeObject(CommandStreamWriter& w) {
    w.Preallocate({{"CGrenadeBehavior", 1}});
    // The grenade: a frag of kind 2 thrown by its clip, a 2-second fuse
    // and a 3-metre blast.
    LevelObjectWriter grenade = PlayerWeaponDefObject("CGrenadeBehavior", {0xA6, 0, 0, 1}, kDemoPlayerGrenade);
    grenade.In("CWeaponBehavior", 1, GodIdPayload(Id(kGrenadeAssetKey)))
        .InU32("CWeaponBehavior", 6, 20)         // damage
        .InFloat("CWeaponBehavior", 7, 100.0f)   // blast damage
        .InFloat("CWeaponBehavior", 8, -0.4f)    // gravity, upward
        .InU32("CWeaponBehavior", 66, 1)         // clip
        .InU32("CWeaponBehavior", 67, 1)         // uses ammunition
        .In("CWeaponBehavior", 38, GodIdPayload(Id(kThrowNameKey)))  // the throw
        .InFloat("CExplosiveBehavior", 0, 2.0f)  // fuse, seconds
        .InFloat("CExplosiveBehavior", 2, 3.0f)  // blast radius, metres
        .InFloat("CGrenadeBehavior", 1, 0.8f)    // throw speed, tens of units a frame
        .InFloat("CGrenadeBehavior", 3, 30.0f)   // restitution, percent
        .InFloat("CGrenadeBehavior", 5, 0.8f)    // friction
        .InFloat("CGrenadeBehavior", 6, 20.0f);  // thrown upward, degrees
    w.CreateInstance(false, grenade.Bytes());
}

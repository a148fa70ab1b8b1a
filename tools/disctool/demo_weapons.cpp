#include "disctool/demo_weapons.h"
#include "disctool/demo_records.h"

#include "bankwriter/model_writer.h"
#include "cmdstream/weapon_def_writer.h"
#include "disctool/demo_level.h"
#include "disctool/demo_particles.h"
#include "disctool/demo_sounds.h"
#include "godwriter/god_records.h"
#include "godwriter/weapon_records.h"
#include "rwwriter/particle_mesh_writer.h"

#include <cstdint>
#include <vector>

namespace {

using demorecords::DatabaseRecord;

using Bytes = std::vector<std::uint8_t>;

// The string records that name the player rifle's clips.
constexpr const char* kIdleNameKey = "Demo+Weapons+PlayerRifle+IdleAnim";
constexpr const char* kCrouchNameKey = "Demo+Weapons+PlayerRifle+CrouchAnim";

CmdGodId Id(const char* key) {
    const GodID id = GodKey(key);
    return CmdGodId{id.first, id.second};
}

}  // namespace

GodRecordTree WeaponWithModel(const char* dataKey, const std::string& modelKey, float half, bool muzzle) {
    bankwriter::ModelDesc model;
    model.key = modelKey;
    model.geometry.geometries.push_back(rwwriter::BoxGeometry(half));
    model.geometry.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x04});
    // A gun's 'FIRE' point at its front face: where its shots and flash start.
    if (muzzle)
        model.attachPoints = std::vector<animwriter::AttachPointDesc>{
            {animwriter::AttachTag("FIRE"), 0, rwwriter::TranslationMatrix(0.0f, 0.0f, half)}};
    GodRecordTree data = GodRecords::WeaponData(GodKey(dataKey), bankwriter::ModelId(model));
    data.nested.push_back(bankwriter::ModelRecords(model));
    return data;
}

GodRecordTree BankedWeaponAsset(const char* key, const bankwriter::ModelDesc& model, int bank) {
    const GodID number = GodKey(std::string(key) + "+Bank");
    GodRecordTree asset(GodKey(key), GodBodies::Refs({{1, bankwriter::ModelId(model)}, {4, number}}));
    // In the order the asset asks for them: the model, then the number.
    asset.nested.push_back(bankwriter::ModelRecords(model));
    asset.nested.push_back(GodRecords::Value(number, static_cast<std::uint32_t>(bank)));
    return asset;
}

LevelObjectWriter DemoNPCRifleObject(const CmdId16& instance, std::int32_t index, const char* dataKey, std::uint32_t clip) {
    LevelObjectWriter rifle = NPCWeaponDefObject(instance, index);
    rifle.OwnId(1, Id(dataKey))
        .OwnU32(6, 1)                               // a muzzle flash with each shot,
        .OwnId(7, Id(kDemoMuzzleFlashNumberKey))    // this one
        .OwnFloat(25, 60.0f)   // muzzle speed, units per frame
        .OwnU32(26, 25)        // damage of each bullet
        .OwnU32(30, clip)      // clip
        .OwnU32(42, 1)         // automatic
        .OwnFloat(43, 0.2f)    // seconds between shots
        .OwnFloat(44, 0.5f)
        .OwnFloat(45, 1.5f)    // pause after a burst
        .OwnU32(46, 2)
        .OwnU32(47, 4)         // shots per burst
        .OwnU32(48, 1)
        .OwnU32(49, 3)         // bursts per order
        .OwnFloat(59, 0.5f)    // aim settle time
        .OwnFloat(60, 4.0f)
        .OwnFloat(61, 2.0f)    // aim rise and fall
        .OwnU32(65, 25)
        .OwnU32(66, 10)
        .OwnFloat(68, 5.0f)
        .OwnFloat(69, 20.0f);  // medium and long range, metres
    return rifle;
}

void AddDemoWeaponObjects(CommandStreamWriter& w) {
    w.Preallocate({{"CNPCWeaponBehavior", 2}, {"CWeaponBehavior", 2}});
    w.CreateInstance(false, DemoNPCRifleObject({0x61, 0, 0, 1}, kDemoNPCRifle, kDemoNPCRifleDataKey, 8).Bytes());
    LevelObjectWriter grenade = NPCWeaponDefObject({0x61, 0, 0, 2}, kDemoNPCGrenade);
    grenade.OwnId(1, Id(kDemoNPCGrenadeDataKey))
        .OwnFloat(27, 100.0f)  // blast damage
        .OwnFloat(32, 0.4f)    // gravity, stored downward
        .OwnFloat(33, 0.3f)
        .OwnFloat(34, 0.8f)
        .OwnFloat(35, 3.0f)    // fuse, seconds
        .OwnFloat(37, 4.0f)    // blast radius, metres
        .OwnU32(30, 1);
    w.CreateInstance(false, grenade.Bytes());
    LevelObjectWriter player = PlayerWeaponDefObject("CWeaponBehavior", {0x61, 0, 0, 3}, kDemoPlayerRifle);
    player.In("CWeaponBehavior", 1, GodIdPayload(Id(kDemoPlayerRifleKey)))
        .InFloat("CWeaponBehavior", 2, 40.0f)   // zoomed field of view, degrees
        .InFloat("CWeaponBehavior", 4, 80.0f)   // muzzle speed
        .InFloat("CWeaponBehavior", 5, 0.15f)   // seconds between shots
        .InU32("CWeaponBehavior", 6, 34)        // damage
        .InU32("CWeaponBehavior", 66, 5)        // clip
        .InU32("CWeaponBehavior", 67, 1)        // uses ammunition
        .InU32("CWeaponBehavior", 153, 1)       // can zoom
        .InFloat("CWeaponBehavior", 154, 2.0f)  // standing magnification
        .InU32("CWeaponBehavior", 35, 1)        // the shot sound starts with a pull's first shot
        .In("CWeaponBehavior", 36, GodIdPayload(Id(kDemoShotAliasKey)))  // and is the AI's noise
        .In("CWeaponBehavior", 42, GodIdPayload(Id(kIdleNameKey)))     // idle animation
        .In("CWeaponBehavior", 47, GodIdPayload(Id(kCrouchNameKey)));  // going down to a crouch
    w.CreateInstance(false, player.Bytes());
    w.CreateInstance(false, SoldiersRifleInHandsObject({0x120, 0, 0, 1}, kDemoPlayerTakenRifle, 30).Bytes());
}

LevelObjectWriter SoldiersRifleInHandsObject(const CmdId16& instance, std::int32_t type, std::uint32_t damage) {
    // A clip of its own, so that the rounds it is taken with load; no model
    // and no clips.
    LevelObjectWriter rifle = PlayerWeaponDefObject("CWeaponBehavior", instance, type);
    rifle.InFloat("CWeaponBehavior", 4, 80.0f)  // muzzle speed
        .InFloat("CWeaponBehavior", 5, 0.2f)    // seconds between shots
        .InU32("CWeaponBehavior", 6, damage)
        .InU32("CWeaponBehavior", 66, 10)       // clip
        .InU32("CWeaponBehavior", 67, 1)        // uses ammunition
        .InU32("CWeaponBehavior", 35, 1)
        .In("CWeaponBehavior", 36, GodIdPayload(Id(kDemoShotAliasKey)));
    return rifle;
}

void AddDemoPlayerRifleClips(animwriter::Bank& bank) {
    bank.entries.push_back(animwriter::Entry{animwriter::TurningClip(kDemoRifleIdleClip, 1.0f), 0});
    animwriter::Clip crouch = animwriter::TurningClip(kDemoRifleCrouchClip, kDemoRifleCrouchSeconds);
    animwriter::Event done;
    done.id = 1;
    done.tick = static_cast<std::int16_t>(kDemoRifleCrouchSeconds * 120.0f - 1.0f);
    crouch.events.push_back(done);
    bank.entries.push_back(animwriter::Entry{crouch, 0});
}

void AddDemoWeaponRecords(CommandStreamWriter& w) {
    DatabaseRecord(w, GodRecords::String(GodKey(kIdleNameKey), kDemoRifleIdleClip));
    DatabaseRecord(w, GodRecords::String(GodKey(kCrouchNameKey), kDemoRifleCrouchClip));
    DatabaseRecord(w, WeaponWithModel(kDemoNPCRifleDataKey, "Demo+Weapons+Rifle+Model", 4.0f, true));
    DatabaseRecord(w, WeaponWithModel(kDemoNPCGrenadeDataKey, "Demo+Weapons+Grenade+Model", 2.0f));
    w.GameData(GameDataRecord(26, 0, rwwriter::WriteParticleMeshes({rwwriter::TracerMesh()})));
}

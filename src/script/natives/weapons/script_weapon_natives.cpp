/*
 * Answers AI scripts' questions about their character's weapon and passes grenade and melee
 * requests to soldier callbacks. Weapon queries resolve the owner handle to an entity and call its
 * methods directly, whereas soldier natives narrow it further to a SoldierEntity and go through an
 * optional callback. Queries fall back to a fixed value when the entity or callback is missing, so
 * the script still gets an answer. Commands read their arguments, finish the script call and only
 * then act.
 */
#include "script/natives/weapons/script_weapon_natives.h"

#include "script/natives/services/native_owner.h"
#include "script/natives/services/spawn_pool_native_services.h"
#include "script/natives/core/script_timer_natives.h"
#include "world/entity/game_entity.h"

namespace {

const SoldierNativeServices& Soldiers() { return GetSoldierNativeServices(); }

// Gives null both when the handle has no entity and when the entity is not a soldier, so callers
// need a single test for the two cases.
SoldierEntity* OwnerSoldier(ObjectHandle owner) {
    GameEntity* entity = NativeOwnerEntity(owner);
    return entity ? entity->AsSoldierEntity() : nullptr;
}

// Tested against the flags that aiTarget fills in; while this bit is set,
// NativeShouldIThrowAGrenade answers 0 without asking shouldThrowGrenade.
constexpr unsigned kAIFlagNoGrenades = 0x8000;

// Shared body of the plain range queries: the caller passes a pointer to the GameEntity getter to
// run, and an owner without an entity yields 0.0.
void ReturnFloatOf(ObjectHandle owner, const ScriptNativeRecord* record, float (GameEntity::*query)()) {
    NativeCall call(record);
    GameEntity* entity = NativeOwnerEntity(owner);
    call.ReturnFloat(entity ? (entity->*query)() : 0.0f);
}

// Picks a melee range by the target. Without AI the weapon's own range is returned as it is; with
// AI but no target the answer is 0. For a weapon range of 60, a target with kind bit 0x10 gives 60
// + 75 = 135, while another target gives the value in other, such as 200 for the stand query,
// whatever the weapon's range.
void MeleeRange(ObjectHandle owner, const ScriptNativeRecord* record, float (GameEntity::*range)(), float other) {
    NativeCall call(record);
    GameEntity* entity = NativeOwnerEntity(owner);
    if (!entity) {
        call.ReturnFloat(0.0f);
        return;
    }
    // These defaults matter when the aiTarget callback is absent: hasAI stays false, so the plain
    // weapon range is returned instead of the 0 that means no target.
    bool hasAI = false;
    unsigned flags = 0;
    GameEntity* target = Soldiers().aiTarget ? Soldiers().aiTarget(entity, &hasAI, &flags) : nullptr;
    if (!hasAI) {
        call.ReturnFloat((entity->*range)());
    } else if (!target) {
        call.ReturnFloat(0.0f);
    } else {
        call.ReturnFloat((target->KindWord() & 0x10) ? (entity->*range)() + 75.0f : other);
    }
}

}  // namespace

void NativeGetVisionRange(ObjectHandle owner, const ScriptNativeRecord* record) {
    ReturnFloatOf(owner, record, &GameEntity::GetVisionDistance);
}
void NativeGetWeaponsMinMediumRange(ObjectHandle owner, const ScriptNativeRecord* record) {
    ReturnFloatOf(owner, record, &GameEntity::GetWeaponMinMediumRange);
}
void NativeGetWeaponsMinLongRange(ObjectHandle owner, const ScriptNativeRecord* record) {
    ReturnFloatOf(owner, record, &GameEntity::GetWeaponMinLongRange);
}
void NativeGetWeaponsTooCloseForComfortRange(ObjectHandle owner, const ScriptNativeRecord* record) {
    ReturnFloatOf(owner, record, &GameEntity::GetWeaponTooCloseRange);
}
void NativeGetWeaponsStandMeleeRange(ObjectHandle owner, const ScriptNativeRecord* record) {
    MeleeRange(owner, record, &GameEntity::GetWeaponStandMeleeRange, 200.0f);
}
void NativeGetWeaponsLungeMeleeRange(ObjectHandle owner, const ScriptNativeRecord* record) {
    MeleeRange(owner, record, &GameEntity::GetWeaponLungeMeleeRange, 250.0f);
}
void NativeGetWeaponsRunMeleeRange(ObjectHandle owner, const ScriptNativeRecord* record) {
    MeleeRange(owner, record, &GameEntity::GetWeaponRunMeleeRange, 250.0f);
}

void NativeGetWeaponIsBoltActionRifle(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* entity = NativeOwnerEntity(owner);
    call.ReturnInt(entity ? entity->IsWeaponBoltAction() : 0);
}

void NativeGetMyWeaponGroupType(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* entity = NativeOwnerEntity(owner);
    // An owner without an entity gives -1 here rather than the 0 of the neighbouring queries, so
    // the script can tell it from group 0.
    call.ReturnInt(entity ? entity->GetWeaponGroup() : -1);
}

void NativeIsMyWeaponOutOfAmmo(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* entity = NativeOwnerEntity(owner);
    call.ReturnInt(entity ? entity->IsWeaponOutOfAmmo() : 0);
}

void NativeForceMyWeaponToReload(ObjectHandle owner, const ScriptNativeRecord* record) {
    // The script call is finished before the entity is looked up, so it completes even when there
    // is nothing to reload.
    NativeCall(record).Return();
    if (GameEntity* entity = NativeOwnerEntity(owner)) entity->ForceWeaponReload();
}

void NativeDoIHaveGrenades(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    SoldierEntity* s = OwnerSoldier(owner);
    // The conditional applies to the whole s && callback test, so a non-soldier owner and an unset
    // callback both answer 0.
    call.ReturnInt(s && Soldiers().grenadeCount ? Soldiers().grenadeCount(s) : 0);
}

void NativeDoIHaveAGrenadeInHand(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    SoldierEntity* s = OwnerSoldier(owner);
    call.ReturnInt(s && Soldiers().grenadeInHand ? Soldiers().grenadeInHand(s) : 0);
}

// Asks the soldier callback only after the AI's state allows it. The result starts at 0 and stays
// there if the owner is no soldier, either callback is missing, there is no AI, or the no-grenades
// bit is set.
void NativeShouldIThrowAGrenade(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int situation = call.Int(0);
    SoldierEntity* s = OwnerSoldier(owner);
    int result = 0;
    if (s && Soldiers().aiTarget && Soldiers().shouldThrowGrenade) {
        bool hasAI = false;
        unsigned flags = 0;
        // The returned target is dropped on purpose; the call is made for hasAI and flags, so a
        // soldier without a target can still reach the throw decision.
        Soldiers().aiTarget(NativeOwnerEntity(owner), &hasAI, &flags);
        if (hasAI && !(flags & kAIFlagNoGrenades)) result = Soldiers().shouldThrowGrenade(s, situation);
    }
    call.ReturnInt(result);
}

void NativeShouldIMeleeAttack(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    SoldierEntity* s = OwnerSoldier(owner);
    call.ReturnInt(s && Soldiers().shouldMelee ? Soldiers().shouldMelee(s) : 0);
}

void NativeShouldIDoTheAssaultWalk(ObjectHandle, const ScriptNativeRecord* record) { NativeCall(record).ReturnInt(0); }

void NativeOverrideNPCGrenadeTimer(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // The script's delay is converted here, so the callback receives the result of
    // TimerDelayFrames and must not convert it again.
    const float frames = TimerDelayFrames(call.Float(0));
    call.Return();
    SoldierEntity* s = OwnerSoldier(owner);
    if (s && Soldiers().overrideGrenadeFuse) Soldiers().overrideGrenadeFuse(s, frames);
}

void NativeSetGrenadeThrowPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float x = call.Float(0), y = call.Float(1), z = call.Float(2);
    const int space = call.Int(3);
    call.Return();
    SoldierEntity* s = OwnerSoldier(owner);
    if (s && Soldiers().setThrowPoint) Soldiers().setThrowPoint(s, x, y, z, space);
}

void NativeCancelGrenadeThrowPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    SoldierEntity* s = OwnerSoldier(owner);
    if (s && Soldiers().cancelThrowPoint) Soldiers().cancelThrowPoint(s);
}

// Unlike the other setters this one reports back, so the callback runs before the script call is
// finished and its result is returned.
void NativeSetAdvancedShotLocation(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int choice = call.Int(0);
    SoldierEntity* s = OwnerSoldier(owner);
    call.ReturnInt(s && Soldiers().setAdvancedShotLocation ? Soldiers().setAdvancedShotLocation(s, choice) : 0);
}

void NativeDropGrenade(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    SoldierEntity* s = OwnerSoldier(owner);
    if (s && Soldiers().dropGrenade) Soldiers().dropGrenade(s);
}

// Needs no owner: type, position, strength and fuse all come from the record. The fuse in argument
// 5 goes through TimerDelayFrames, while strength in argument 4 is passed unchanged.
void NativeDropGrenadeAtLocationXYZ(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int type = call.Int(0);
    const float x = call.Float(1), y = call.Float(2), z = call.Float(3), strength = call.Float(4);
    const float fuse = TimerDelayFrames(call.Float(5));
    call.Return();
    if (Soldiers().dropGrenadeAt) Soldiers().dropGrenadeAt(type, x, y, z, strength, fuse);
}

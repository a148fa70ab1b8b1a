/*
 * Carries script calls about spawn pools and soldier settings over to hook tables that other areas
 * fill in. A typical handler copies its arguments into locals through NativeCall, ends the call
 * with Return, then finds the trigger or entity behind the owner and calls the hook. A missing
 * hook or an owner of the wrong kind makes the call do nothing, yet the arguments are still taken.
 * The two natives that answer a value differ in order: the start state is fetched before
 * returning, while special creation returns first and fills in its result afterwards.
 */
#include "script/natives/level/script_pool_natives.h"

#include "script/objects/ai_object.h"
#include "script/natives/services/gimp_native_services.h"
#include "script/natives/services/native_owner.h"
#include "script/natives/services/spawn_pool_native_services.h"
#include "script/image/script_image.h"
#include "script/vm/script_vm.h"
#include "world/entity/game_entity.h"

namespace {

const SpawnPoolNativeServices& Pools() { return GetSpawnPoolNativeServices(); }
const SoldierNativeServices& Soldiers() { return GetSoldierNativeServices(); }

// Folds "no entity" and "an entity that is no soldier" into one null, so callers need a single
// test.
SoldierEntity* OwnerSoldier(ObjectHandle owner) {
    GameEntity* entity = NativeOwnerEntity(owner);
    return entity ? entity->AsSoldierEntity() : nullptr;
}

}  // namespace

void NativeToggleCCESSPoolCreation(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int on = call.Int(0);
    call.Return();
    Trigger* trigger = NativeOwnerTrigger(owner);
    if (trigger && Pools().toggle) Pools().toggle(trigger, on != 0);
}

void NativeSetCCESSPoolManager(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int on = call.Int(0);
    call.Return();
    Trigger* trigger = NativeOwnerTrigger(owner);
    if (trigger && Pools().setManager) Pools().setManager(trigger, on != 0);
}

// Manager state, pool size and trigger clearing concern the pools as a whole or by slot, so the
// owner is ignored and these work from a script that has no trigger.
void NativeSetCCESSPoolManagerState(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int state = call.Int(0);
    call.Return();
    if (Pools().setManagerState) Pools().setManagerState(state);
}

void NativeChangeCCESSPoolSize(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int slot = call.Int(0);
    const int bank = call.Int(1);
    const int size = call.Int(2);
    call.Return();
    if (Pools().changePoolSize) Pools().changePoolSize(slot, bank, size);
}

void NativeClearCCESSPoolTriggers(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int slot = call.Int(0);
    call.Return();
    if (Pools().clearTriggers) Pools().clearTriggers(slot);
}

void NativeSpecialCCESSPoolCreation(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    Trigger* trigger = NativeOwnerTrigger(owner);
    // A missing trigger, a missing hook, a failed creation and an entity without an AI object all
    // end as a null ai, which the script sees as handle 0. The result cell is found by counting
    // back from sp once creation is over, so scripts run by the hook must leave sp where Return
    // put it.
    GameEntity* made = trigger && Pools().specialCreation ? Pools().specialCreation(trigger) : nullptr;
    AIObject* ai = made ? made->GetAIObject() : nullptr;
    // Creating runs scripts; the result cell is written after it.
    if (record->resultCount > 0) ScriptVM::sp[-record->resultCount] = ai ? ai->m_handle : 0;
}

void NativeSetNumSpawnableEntities(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int add = call.Int(0);
    const int count = call.Int(1);
    call.Return();
    Trigger* trigger = NativeOwnerTrigger(owner);
    // The first argument becomes a plain flag, so 1 and 5 mean the same, while the count reaches
    // the hook unchanged.
    if (trigger && Pools().setNumSpawnable) Pools().setNumSpawnable(trigger, add != 0, count);
}

void NativeSetPickup(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int type = call.Int(0);
    const int count = call.Int(1);
    call.Return();
    SoldierEntity* soldier = OwnerSoldier(owner);
    if (soldier && Soldiers().setPickup) Soldiers().setPickup(soldier, type, count);
}

void NativeGetStartState(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    SoldierEntity* soldier = OwnerSoldier(owner);
    // The hook runs while the argument of ReturnInt is being worked out, so its answer is ready
    // before the call is closed.
    call.ReturnInt(soldier && Soldiers().startState ? Soldiers().startState(soldier) : 0);
}

void NativeEnableColorCodedName(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int on = call.Int(0);
    call.Return();
    SoldierEntity* soldier = OwnerSoldier(owner);
    if (soldier && Soldiers().enableColorCodedName) Soldiers().enableColorCodedName(soldier, on);
}

void NativeEnableWeaponRender(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int which = call.Int(0);
    const int on = call.Int(1);
    call.Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    // The soldier test comes first and settles the branch: a soldier whose hook is missing does
    // not fall through to the gimp hook. An entity of neither kind is left alone.
    if (SoldierEntity* soldier = entity ? entity->AsSoldierEntity() : nullptr) {
        if (Soldiers().enableWeaponRender) Soldiers().enableWeaponRender(soldier, which, on != 0);
    } else if (GimpEntity* gimp = entity ? entity->AsGimpEntity() : nullptr) {
        if (GetGimpNativeServices().enableWeaponRender) GetGimpNativeServices().enableWeaponRender(gimp, which, on != 0);
    }
}

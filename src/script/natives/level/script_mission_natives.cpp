/*
 * Script natives for objectives, help messages and custom triggers. Most pass the request on
 * through tables of function pointers, where a missing pointer means no action and, if the native
 * returns a value, a fixed default. Targets and splines named by a GodID are looked up with
 * NamedAsset first, while objective ids and help texts go through as they are. The custom-trigger
 * natives check the running script's owner before they act, so a script on another kind of owner
 * changes nothing.
 */
#include "script/natives/level/script_mission_natives.h"

#include "core/host_log.h"
#include "core/settings_record.h"
#include "god/god_named_object.h"
#include "script/image/named_asset.h"
#include "script/natives/services/mission_native_services.h"
#include "script/natives/services/native_owner.h"
#include "script/natives/services/native_services.h"
#include "world/classes/custom_trigger_entity.h"
#include "world/entity/game_entity.h"

namespace {

// Both tables are asked for at each use, so the natives keep no pointer to them between calls.
const ObjectiveNativeServices& Objectives() { return GetObjectiveNativeServices(); }
const CustomTriggerNativeServices& Custom() { return GetCustomTriggerNativeServices(); }

constexpr int kCustomTriggerType = 11;

// Shared by the five message natives, which differ only in the kind they pass, 0 to 4. The
// service's result goes back to the script, or 0 without a service.
void SetMessage(const ScriptNativeRecord* record, int kind) {
    NativeCall call(record);
    const GodID id = call.God(0);
    const int message = call.Int(1);
    call.ReturnInt(Objectives().setMessage ? Objectives().setMessage(id, kind, message) : 0);
}

bool IsCustomTrigger(const Trigger* trigger) {
    const NativeTriggerServices& t = GetNativeTriggerServices();
    // The null test comes first, so the type service is not asked about a missing trigger.
    return trigger && t.type && t.type(trigger) == kCustomTriggerType;
}

// The custom trigger behind the running script, or none for any other owner.
Trigger* OwnerCustomTrigger(ObjectHandle owner) {
    Trigger* trigger = NativeOwnerTrigger(owner);
    return IsCustomTrigger(trigger) ? trigger : nullptr;
}

// Two checks guard the downcast: the entity's kind bits and the type of its trigger. Both must
// name a custom trigger, otherwise the result is null and no cast is made.
CustomTriggerEntity* OwnerCustomEntity(ObjectHandle owner) {
    GameEntity* entity = NativeOwnerEntity(owner);
    // The mask keeps bits 4 to 25, so differences in the low four bits or from bit 26 up do not
    // affect the comparison.
    if (!entity || (entity->KindWord() & 0x3FFFFF0u) != eKindCustomTrigger) return nullptr;
    return IsCustomTrigger(NativeOwnerTrigger(owner)) ? static_cast<CustomTriggerEntity*>(entity) : nullptr;
}

}  // namespace

// --- Objectives ---

void NativeAddObjective(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID id = call.God(0);
    const std::int32_t flags = call.Int(1), number = call.Int(2);
    call.Return();
    // The flags keep their 32 bits and only change to unsigned: a script's -1 arrives as
    // 0xFFFFFFFF.
    if (Objectives().addObjective) Objectives().addObjective(id, static_cast<std::uint32_t>(flags), number);
}

void NativeRemoveObjective(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID id = call.God(0);
    call.ReturnInt(Objectives().removeObjective ? Objectives().removeObjective(id) : 0);
}

void NativeGetObjectiveFlags(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID id = call.God(0);
    call.ReturnInt(Objectives().flags ? static_cast<std::int32_t>(Objectives().flags(id)) : 0);
}

void NativeSetObjectiveFlags(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID id = call.God(0);
    const std::int32_t bits = call.Int(1);
    call.Return();
    if (Objectives().setFlags) Objectives().setFlags(id, static_cast<std::uint32_t>(bits));
}

void NativeClearObjectiveFlags(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID id = call.God(0);
    const std::int32_t bits = call.Int(1);
    call.Return();
    if (Objectives().clearFlags) Objectives().clearFlags(id, static_cast<std::uint32_t>(bits));
}

void NativeGetObjectiveCounter(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID id = call.God(0);
    // The default is -1 here, not 0, which keeps it apart from a counter that stands at 0.
    call.ReturnInt(Objectives().counter ? Objectives().counter(id) : -1);
}

void NativeSetObjectiveCounter(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID id = call.God(0);
    const std::int32_t value = call.Int(1);
    call.Return();
    if (Objectives().setCounter) Objectives().setCounter(id, value);
}

void NativeModifyObjectiveCounter(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID id = call.God(0);
    const std::int32_t delta = call.Int(1);
    call.Return();
    // The delta stays signed, so a negative one can be passed; no limit is applied on this side.
    if (Objectives().modifyCounter) Objectives().modifyCounter(id, delta);
}

void NativePrintObjective(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID id = call.God(0);
    call.Return();
    if (Objectives().printObjective) Objectives().printObjective(id);
}

void NativeSetActivateMessage(ObjectHandle, const ScriptNativeRecord* record) { SetMessage(record, 0); }
void NativeSetCompleteMessage(ObjectHandle, const ScriptNativeRecord* record) { SetMessage(record, 1); }
void NativeSetFailMessage(ObjectHandle, const ScriptNativeRecord* record) { SetMessage(record, 2); }
void NativeSetIncrementCounterMessage(ObjectHandle, const ScriptNativeRecord* record) { SetMessage(record, 3); }
void NativeSetDecrementCounterMessage(ObjectHandle, const ScriptNativeRecord* record) { SetMessage(record, 4); }

void NativeSetObjectiveNagTimer(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID id = call.God(0);
    const float seconds = call.Float(1);
    call.ReturnInt(Objectives().setNagTimer ? Objectives().setNagTimer(id, seconds) : 0);
}

void NativeSetObjectiveTarget(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID id = call.God(0), target = call.God(1);
    call.Return();
    GodAsset* asset = NamedAsset(target);
    const GodNamedObject* named = AsNamedObject(asset);
    // The script is already answered, so a name that leads to no named object just ends the call
    // without setting a target.
    if (!named) return;
    // The entity flag is tested first: an asset with both flags is set as an entity, and one with
    // neither sets nothing. Entities and triggers have separate services, so the flag picks the
    // lookup as well as the service.
    if (named->flags & GodNamedObject::kEntity) {
        if (Objectives().setTargetEntity) Objectives().setTargetEntity(id, NamedEntity(asset));
    } else if (named->flags & GodNamedObject::kOwnPlace) {
        if (Objectives().setTargetTrigger) Objectives().setTargetTrigger(id, NamedTrigger(asset));
    }
}

void NativeEnableObjectiveTargetSystem(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t on = call.Int(0);
    call.Return();
    if (Objectives().enableTargetSystem) Objectives().enableTargetSystem(on);
}

void NativeSetObjectiveSplinePath(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID id = call.God(0), spline = call.God(1);
    call.Return();
    // Tested once up front, since both the clearing and the setting path below call it.
    if (!Objectives().setSplinePath) return;
    // An id with both halves all ones (-1, -1 as signed numbers) asks to clear the path, and the
    // service gets 0. With only one half all ones, the id is looked up like any other name.
    if (spline.first == 0xFFFFFFFFu && spline.second == 0xFFFFFFFFu) {
        Objectives().setSplinePath(id, 0);
        return;
    }
    const GodNamedObject* named = AsNamedObject(NamedAsset(spline));
    // An unknown name or a zero target is logged and dropped. Passing the zero on would look the
    // same as the clearing request above.
    if (!named || !named->target) {
        HostLog("objectives: no spline 0x%08x, 0x%08x\n", spline.first, spline.second);
        return;
    }
    Objectives().setSplinePath(id, named->target);
}

void NativeSetObjectiveLookaheadDistance(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID id = call.God(0);
    const float distance = call.Float(1);
    call.Return();
    if (Objectives().setLookahead) Objectives().setLookahead(id, distance);
}

void NativeAddSubObjectiveTarget(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID target = call.God(0);
    call.Return();
    // There is no trigger branch here as in NativeSetObjectiveTarget: a name that gives no entity
    // is ignored.
    GameEntity* entity = NamedEntity(NamedAsset(target));
    if (entity && Objectives().addSubTarget) Objectives().addSubTarget(entity);
}

void NativeClearSubObjectiveTarget(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID target = call.God(0);
    call.Return();
    GameEntity* entity = NamedEntity(NamedAsset(target));
    if (entity && Objectives().clearSubTarget) Objectives().clearSubTarget(entity);
}

void NativeClearAllSubObjectiveTargets(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    if (Objectives().clearAllSubTargets) Objectives().clearAllSubTargets();
}

// --- Help messages ---

void NativeDisplayHelpMessage(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID text = call.God(0);
    const std::int32_t timed = call.Int(1), atFront = call.Int(2);
    call.Return();
    const SettingsRecord* settings = GetSettingsRecord();
    // Hints switched off in the settings drop the message; without a settings record it still goes
    // through. The kill and clear natives below do not look at this setting, so they work whether
    // hints are on or off.
    if (settings && !settings->hintMessages) return;
    if (Objectives().displayHelp) Objectives().displayHelp(text, timed, atFront);
}

void NativeKillHelpMessage(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID text = call.God(0);
    call.Return();
    if (Objectives().killHelp) Objectives().killHelp(text);
}

void NativeClearAllHelpMessages(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t fade = call.Int(0);
    call.Return();
    // Any nonzero number counts as true, so 2 and -1 act like 1.
    if (Objectives().clearAllHelp) Objectives().clearAllHelp(fade != 0);
}

// --- Custom triggers ---

void NativeCustomGetStartMessage(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    Trigger* trigger = OwnerCustomTrigger(owner);
    call.ReturnInt(trigger && Custom().startMessage ? Custom().startMessage(trigger) : 0);
}

void NativeCustomGetSceneID(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t n = call.Int(0);
    Trigger* trigger = OwnerCustomTrigger(owner);
    // Only scene numbers 1 and 2 reach the service. Any other number gives 0, and so does an owner
    // that is not a custom trigger.
    call.ReturnInt(trigger && Custom().sceneId && (n == 1 || n == 2) ? Custom().sceneId(trigger, n) : 0);
}

void NativeCustomSendMessages(ObjectHandle owner, const ScriptNativeRecord* record) {
    // Answered before the owner is looked up, so the script gets its return even when nothing is
    // sent.
    NativeCall(record).Return();
    Trigger* trigger = OwnerCustomTrigger(owner);
    if (trigger && Custom().sendMessages) Custom().sendMessages(trigger);
}

void NativeCustomSetObject(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t object = call.Int(0);
    call.Return();
    // Script numbers start one higher than the entity's: 1 becomes 0, and 0 becomes -1, which is
    // passed on without a range check here.
    if (CustomTriggerEntity* entity = OwnerCustomEntity(owner)) entity->SetObject(object - 1);
}

void NativeCustomSetAnimatedObject(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t object = call.Int(0);
    call.Return();
    // The same shift by one applies: a script's 3 reaches the entity as 2.
    if (CustomTriggerEntity* entity = OwnerCustomEntity(owner)) entity->SetAnimatedObject(object - 1);
}

/*
 * Natives here read their arguments through NativeCall, find the trigger or entity behind the
 * owner handle, and pass the work to hooks from the installed service tables. With no trigger or
 * no hook, the setters and spawners change nothing. Return closes the call and leaves the stack
 * pointer just past the result cells, so results written by hand go in after it. Natives that
 * spawn or change something call Return first and run the hook last.
 */
#include "script/natives/script_trigger_natives.h"

#include "script/ai_object.h"
#include "script/message_trigger_services.h"
#include "script/named_asset.h"
#include "script/natives/native_owner.h"
#include "script/natives/native_services.h"
#include "script/script_image.h"
#include "script/script_vm.h"
#include "world/entity/game_entity.h"

#include <cmath>
#include <initializer_list>

namespace {

const NativeTriggerServices& Triggers() { return GetNativeTriggerServices(); }

// The trigger that runs the script itself (not an entity's creating one).
Trigger* RunningTrigger(ObjectHandle owner) {
    AIObject* ai = NativeOwnerAIObject(owner);
    return ai && ai->GetOwnerKind() == eAIOwnerTrigger ? ai->GetOwnerTrigger() : nullptr;
}

// The test is exact, so a row that is merely tiny passes; the finite check after normalizing
// catches what that may produce.
bool HasZeroRow(const RwMatrix& m) {
    for (const RwV3d* row : {&m.right, &m.up, &m.at}) {
        if (row->x == 0.0f && row->y == 0.0f && row->z == 0.0f) return true;
    }
    return false;
}

// Handle 0 stands for both no entity and an entity without an AI object.
ObjectHandle AIObjectHandleOf(GameEntity* entity) {
    AIObject* ai = entity ? entity->GetAIObject() : nullptr;
    return ai ? ai->m_handle : 0;
}

}  // namespace

// Looks the entity up by the name in argument 0 and ignores the owner; an unknown name gives 0.
void NativeGetEntityHandle(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* entity = NamedEntity(NamedAsset(call.God(0)));
    call.ReturnWord(entity ? entity->GetHandle() : 0);
}

void NativeCreateMyChild(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.Return();
    Trigger* trigger = NativeOwnerTrigger(owner);
    // The owner's trigger may be the one that created the owning entity, so an entity's script can
    // spawn from it too.
    GameEntity* child = trigger && Triggers().spawnEntity ? Triggers().spawnEntity(trigger) : nullptr;
    // Spawning may run scripts; the result cell is written after it.
    if (record->resultCount > 0) ScriptVM::sp[-record->resultCount] = AIObjectHandleOf(child);
}

// Uses RunningTrigger, so a call from an entity's script does nothing, even if a trigger created
// that entity.
void NativeCreateSoldier(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    Trigger* trigger = RunningTrigger(owner);
    if (trigger && GetScriptNativeServices().createSoldier) GetScriptNativeServices().createSoldier(trigger);
}

void NativeCreateTank(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    Trigger* trigger = RunningTrigger(owner);
    if (trigger && GetScriptNativeServices().createTank) GetScriptNativeServices().createTank(trigger);
}

// The script gets a proximity slot number, not an address; natives such as SetBombSiteInProximity
// take such a slot back as an argument.
void NativeGetMyTriggerPointer(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).ReturnInt(TriggerProximitySlot(NativeOwnerTrigger(owner)));
}

void NativeGetMyTriggerMetric(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int axis = call.Int(0);
    Trigger* trigger = NativeOwnerTrigger(owner);
    float size = 0.0f;
    // The axis is checked before the hook sees it, so axis 3 or -1 gives 0.0 without a call.
    if (trigger && axis >= 0 && axis <= 2 && Triggers().boxSize) size = Triggers().boxSize(trigger, axis);
    call.ReturnFloat(size);
}

// Reads one number out of the trigger's orientation. Axis 0 is the at row, 1 right and 2 up;
// component 0 is x, 1 y and 2 z. So axis 1 with component 2 gives right.z. A missing matrix or an
// index outside 0 to 2 gives 0.0.
void NativeGetMyTriggerVectorComponent(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int axis = call.Int(0);
    const int component = call.Int(1);
    Trigger* trigger = NativeOwnerTrigger(owner);
    const RwMatrix* placed = trigger && Triggers().matrix ? Triggers().matrix(trigger) : nullptr;
    float value = 0.0f;
    // A placement with a zero row has no orthonormal form.
    if (placed && HasZeroRow(*placed)) placed = nullptr;
    if (placed && axis >= 0 && axis <= 2 && component >= 0 && component <= 2) {
        RwMatrix m;
        // Works on a local copy, so the trigger's own matrix keeps its scale.
        RwMatrixOrthoNormalize(&m, placed);
        const RwV3d& row = axis == 0 ? m.at : axis == 1 ? m.right : m.up;
        value = component == 0 ? row.x : component == 1 ? row.y : row.z;
        if (!std::isfinite(value)) value = 0.0f;
    }
    call.ReturnFloat(value);
}

void NativeSetMyTriggerActionIcon(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // Only the low byte is kept: 257 becomes 1 and -1 becomes 255.
    const auto icon = static_cast<std::uint8_t>(call.Int(0) & 0xFF);
    call.Return();
    Trigger* trigger = NativeOwnerTrigger(owner);
    if (trigger && Triggers().setActionIcon) Triggers().setActionIcon(trigger, icon);
}

void NativeSetMyTriggerPosition(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float x = call.Float(0), y = call.Float(1), z = call.Float(2);
    call.Return();
    Trigger* trigger = NativeOwnerTrigger(owner);
    if (trigger && Triggers().setPosition) Triggers().setPosition(trigger, x, y, z);
}

void NativeRestoreMyTriggerPosition(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    Trigger* trigger = NativeOwnerTrigger(owner);
    if (trigger && Triggers().restorePosition) Triggers().restorePosition(trigger);
}

namespace {

constexpr int kSoldierTriggerType = 5;
constexpr int kGimpTriggerType = 31;

// Asks for the name only when the type is 5 or 31; other types, a null trigger or a missing hook
// give the empty id, so callers need no checks.
GodID VehicleNameOf(const Trigger* trigger) {
    if (!trigger || !Triggers().type || !Triggers().vehicleName) return GodID{};
    const int type = Triggers().type(trigger);
    return type == kSoldierTriggerType || type == kGimpTriggerType ? Triggers().vehicleName(trigger) : GodID{};
}

// Must run after Return, as it counts back from the stack pointer. With two result cells, first
// goes to sp[-2] and second to sp[-1]; with one, second is dropped.
void ReturnGodID(const ScriptNativeRecord* record, GodID id) {
    ScriptCell* results = ScriptVM::sp - record->resultCount;
    if (record->resultCount > 0) results[0] = id.first;
    if (record->resultCount > 1) results[1] = id.second;
}

}  // namespace

void NativeSoldierTriggerGetMyVehiclesName(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIObject* ai = NativeOwnerAIObject(owner);
    const GodID name = VehicleNameOf(ai ? ai->GetOwnerTrigger() : nullptr);
    call.Return();
    ReturnGodID(record, name);
}

void NativeSoldierEntityGetMyVehiclesName(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* entity = NativeOwnerEntity(owner);
    // Either kind bit is enough; an entity of another kind gets the empty id without its trigger
    // being looked at.
    const bool character = entity && (entity->KindWord() & (eKindSoldier | eKindGimp)) != 0;
    const GodID name = character ? VehicleNameOf(entity->m_triggerRef.Get()) : GodID{};
    call.Return();
    ReturnGodID(record, name);
}

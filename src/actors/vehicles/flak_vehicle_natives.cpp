/*
 * Lets scripts assign, query, update and clear the crew of a flak gun. The natives turn a script
 * role code into a role index and a handle into a gun, then pass both to the gun's crew methods. A
 * handle that gives no flak gun makes the setters do nothing and the getter return 0.
 */
#include "actors/vehicles/flak_vehicle_natives.h"

#include "actors/vehicles/flak_vehicle_entity.h"
#include "script/natives/services/native_owner.h"
#include "script/natives/core/script_natives.h"
#include "world/entity/entity_handle.h"

namespace {

FlakVehicleEntity* FlakOf(std::uint32_t handle) {
    GameEntity* e = EntityFromHandleValue(handle);
    return e ? e->AsFlakVehicleEntity() : nullptr;
}

}  // namespace

// Codes run upward from kFirstRoleCode: adding 2 gives role 2, the reserve, while adding 3 gives
// -1. The gun's crew methods ignore -1, so callers pass it on unchecked.
int FlakNatives::RoleOfCode(int code) {
    const int role = code - kFirstRoleCode;
    return role >= 0 && role < FlakVehicleEntity::kRoles ? role : -1;
}

void FlakNativeSetCrewMember(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int role = FlakNatives::RoleOfCode(call.Int(0));
    FlakVehicleEntity* gun = FlakOf(call.Word(1));
    call.Return();
    // The calling soldier takes the role.
    if (gun) gun->SetCrewMember(role, NativeOwnerEntity(owner));
}

void FlakNativeGetCrewMember(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int role = FlakNatives::RoleOfCode(call.Int(0));
    FlakVehicleEntity* gun = FlakOf(call.Word(1));
    call.ReturnWord(gun ? gun->GetCrewMember(role) : 0);
}

void FlakNativeSetCrewMemberStatus(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int role = FlakNatives::RoleOfCode(call.Int(0));
    FlakVehicleEntity* gun = FlakOf(call.Word(1));
    const int status = call.Int(2);
    call.Return();
    if (gun) gun->SetCrewMemberStatus(role, status);
}

void FlakNativeClearCrewMember(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int role = FlakNatives::RoleOfCode(call.Int(0));
    FlakVehicleEntity* gun = FlakOf(call.Word(1));
    const int disable = call.Int(2);
    call.Return();
    if (gun) gun->ClearCrewMember(role, disable);
}

/*
 * Gives the tank natives fixed functions whose real work is done by handlers held in one table. A
 * call passes its slot, the owner and the record to ForwardNative and keeps nothing between calls.
 * The table has to be installed before a script's call can reach a tank.
 */
#include "script/natives/services/tank_native_services.h"

namespace {

// A hook table the game installs once at start-up.
TankNativeServices g_services;

}  // namespace

// Copies the pointers, so the caller's table may be a temporary.
void SetTankNativeServices(const TankNativeServices& services) { g_services = services; }
const TankNativeServices& GetTankNativeServices() { return g_services; }

void NativeVehicleEnableTurretTrack(ObjectHandle owner, const ScriptNativeRecord* record) {
    // The slot goes over unchecked, null included; the empty case is left to ForwardNative.
    ForwardNative(g_services.vehicleEnableTurretTrack, owner, record);
}

void NativeVehicleDisableTurretTrack(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleDisableTurretTrack, owner, record);
}

void NativeVehicleGetHatchState(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleGetHatchState, owner, record);
}

void NativeVehicleSetHatchState(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleSetHatchState, owner, record);
}

void NativeVehicleGetPlayerPosture(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleGetPlayerPosture, owner, record);
}

void NativeSetRestrictedTankTargetZone(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.setRestrictedTankTargetZone, owner, record);
}

void NativeClearRestrictedTankTargetZone(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.clearRestrictedTankTargetZone, owner, record);
}

void NativeFireWeaponContinuous(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.fireWeaponContinuous, owner, record);
}

// Asked for a soldier, yet kept in this table because the tanks supply the answer.
void NativeIsThreatenedByTank(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.isThreatenedByTank, owner, record);
}

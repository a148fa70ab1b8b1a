/*
 * Connects the script's vehicle, rider and attachment natives to handlers that the game supplies
 * at run time. The setter fills one file-local table, and each native function picks its own slot
 * from it and passes that slot on with the owner and record unchanged. No vehicle state is kept
 * here, so range checks, entity lookups and answers belong to the handlers. The table starts out
 * with null slots, and it should be installed before scripts run if their calls are to have any
 * effect.
 */
#include "script/natives/services/vehicle_native_services.h"

namespace {

// A hook table the game installs once at start-up.
VehicleNativeServices g_services;

}  // namespace

// Replaces the whole table by copy and merges nothing: a slot left null in the new table clears a
// handler installed earlier. The caller's table need not outlive the call.
void SetVehicleNativeServices(const VehicleNativeServices& services) { g_services = services; }
// Refers to the live table, not a snapshot, so a reference kept across a later install shows the
// new handlers.
const VehicleNativeServices& GetVehicleNativeServices() { return g_services; }

void NativeVehicleSetEngine(ObjectHandle owner, const ScriptNativeRecord* record) {
    // The slot is read at the moment of the call. A script table can therefore hold this
    // function's address before the game has installed a handler, and a later install takes effect
    // from the next call.
    ForwardNative(g_services.vehicleSetEngine, owner, record);
}

void NativeVehicleSetMaxThrottle(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleSetMaxThrottle, owner, record);
}

void NativeVehicleSetThrottle(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleSetThrottle, owner, record);
}

void NativeVehicleSetBrake(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleSetBrake, owner, record);
}

void NativeVehicleSetSteering(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleSetSteering, owner, record);
}

void NativeVehicleSetMaxSpeed(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleSetMaxSpeed, owner, record);
}

void NativeVehicleSetCruiseSpeed(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleSetCruiseSpeed, owner, record);
}

// Returns nothing itself, so the velocity has to leave through what the handler reaches from its
// arguments. By the header's rule an empty slot leaves zeros, which a script reads just like a
// vehicle standing still.
void NativeVehicleGetVelocity(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleGetVelocity, owner, record);
}

void NativeVehicleEnablePhysics(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleEnablePhysics, owner, record);
}

void NativeVehicleSetGimpLevel(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleSetGimpLevel, owner, record);
}

void NativeVehicleSecondaryTurn(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleSecondaryTurn, owner, record);
}

void NativeVehicleSecondaryPitch(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleSecondaryPitch, owner, record);
}

void NativeVehicleFireWeapon(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleFireWeapon, owner, record);
}

// Takes the disabled sense as it comes; nothing is inverted on the way, so the handler must read
// the argument as disable, not enable.
void NativeSetVehicleWeaponDisabled(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.setVehicleWeaponDisabled, owner, record);
}

void NativeVehicleGetDeathTask(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleGetDeathTask, owner, record);
}

void NativeVehicleAllowAttack(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleAllowAttack, owner, record);
}

void NativeVehicleAllowMove(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleAllowMove, owner, record);
}

void NativeVehicleInProximity(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleInProximity, owner, record);
}

void NativeVehicleAttachEntity(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleAttachEntity, owner, record);
}

// Has a slot apart from the plain attach, so installing vehicleAttachEntity alone does not serve
// mounted weapons.
void NativeVehicleAttachEntityToMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleAttachEntityToMountedWeapon, owner, record);
}

void NativeVehicleAttachPlayerPassenger(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleAttachPlayerPassenger, owner, record);
}

void NativeVehicleGetAttachedEntity(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleGetAttachedEntity, owner, record);
}

void NativeVehicleGetPlayerPassenger(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleGetPlayerPassenger, owner, record);
}

// Asks about the occupant of the mounted weapon, while NativeVehicleGetAttachedEntity goes to a
// different handler; keep the two slots from being swapped, since the compiler would accept it.
void NativeVehicleMountedWeaponGetAttachedEntity(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleMountedWeaponGetAttachedEntity, owner, record);
}

void NativeVehicleGetMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleGetMountedWeapon, owner, record);
}

void NativeVehicleShowMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleShowMountedWeapon, owner, record);
}

void NativeRideVehicle(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.rideVehicle, owner, record);
}

// No check is made here that a ride was started first; the handler has to cope with a stop that
// has no matching start.
void NativeStopRidingVehicle(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.stopRidingVehicle, owner, record);
}

void NativeAttachToEntity(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.attachToEntity, owner, record);
}

void NativeDetachFromEntity(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.detachFromEntity, owner, record);
}

void NativeSetCrewAttachPosition(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.setCrewAttachPosition, owner, record);
}

// The counts live behind the handlers. Nothing here pairs an increment with its decrement or stops
// a count from going below zero, so that balance rests with the scripts and the handlers.
void NativeVehicleIncrementRiderCount(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleIncrementRiderCount, owner, record);
}

void NativeVehicleIncrementIncomingRiderCount(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleIncrementIncomingRiderCount, owner, record);
}

void NativeVehicleDecrementRiderCount(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleDecrementRiderCount, owner, record);
}

void NativeVehicleTriggerGetMyName(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleTriggerGetMyName, owner, record);
}

// Works on the incoming count through its own slot. A rider who arrives is not moved from incoming
// to riding by this call; that takes a separate increment.
void NativeVehicleDecrementIncomingRiderCount(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleDecrementIncomingRiderCount, owner, record);
}

// With the slot empty the zero left behind reads as no such entity, even if one exists.
void NativeNamedEntityExists(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.namedEntityExists, owner, record);
}

void NativeVehicleGetVehicleEntityHandle(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.vehicleGetVehicleEntityHandle, owner, record);
}

void NativeGetRidingVehicle(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.getRidingVehicle, owner, record);
}

void NativeGetTankHFOV(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.getTankHFOV, owner, record);
}

// The value is not cached here, so NativeGetTankHFOV sees a change only as far as the two handlers
// share it.
void NativeSetTankHFOV(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.setTankHFOV, owner, record);
}

void NativeGetPreferredAttackRange(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.getPreferredAttackRange, owner, record);
}

void NativeDontWaitForNoRenderToDeleteMe(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.dontWaitForNoRenderToDeleteMe, owner, record);
}

void NativeRedSquareHax(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.redSquareHax, owner, record);
}

void NativePlayerEnterVehicleTransition(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.playerEnterVehicleTransition, owner, record);
}

void NativePlayerExitVehicleTransition(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.playerExitVehicleTransition, owner, record);
}

void NativeBlockFacing(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.blockFacing, owner, record);
}

void NativeAttachRingMountGunToGunner(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.attachRingMountGunToGunner, owner, record);
}

// Shares this table although its name mentions no vehicle; its handler comes in with the same
// install as the others.
void NativeGetWeaponType(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.getWeaponType, owner, record);
}

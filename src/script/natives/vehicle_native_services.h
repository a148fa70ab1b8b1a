/*
 * Declares the table through which vehicle code serves script natives, together with the functions
 * that scripts call. The game fills a table and hands it to the setter; from then on a native
 * function looks up its slot and forwards the owner and record to it. A slot and its function
 * share a name: capitalise the slot's first letter and put Native in front, so vehicleSetBrake is
 * reached through NativeVehicleSetBrake. This keeps the script side free of any dependency on the
 * vehicle classes.
 */
#pragma once
// The handlers of the vehicle control, crew, rider, attachment and tank
// natives, installed by the game from the vehicles. A handler left out
// takes the native's arguments and leaves zeros.

#include "script/natives/script_natives.h"

// The slots share one signature, so the compiler cannot notice two handlers in each other's place.
// Assign them by name rather than by position: in a positional list, one handler missing near the
// top would shift all the later ones by a slot. A new native needs a slot here, a declaration
// below and a function that forwards the slot.
struct VehicleNativeServices {
    // The null initialiser gives an unfilled slot a defined empty state, so the game may set just
    // the handlers it has and leave the rest alone.
    void (*vehicleSetEngine)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleSetMaxThrottle)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleSetThrottle)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleSetBrake)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleSetSteering)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleSetMaxSpeed)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleSetCruiseSpeed)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    // A handler that answers has no return value to use; like the ones that only act, it gets the
    // owner and the record and must deliver its result by way of them.
    void (*vehicleGetVelocity)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleEnablePhysics)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleSetGimpLevel)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleSecondaryTurn)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleSecondaryPitch)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleFireWeapon)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    // The word order differs from the slots around it, and the function follows the slot:
    // NativeSetVehicleWeaponDisabled.
    void (*setVehicleWeaponDisabled)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleGetDeathTask)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleAllowAttack)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleAllowMove)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleInProximity)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleAttachEntity)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleAttachEntityToMountedWeapon)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleAttachPlayerPassenger)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleGetAttachedEntity)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleGetPlayerPassenger)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    // Concerns the entity on the mounted weapon; vehicleGetMountedWeapon below is the slot for the
    // weapon itself.
    void (*vehicleMountedWeaponGetAttachedEntity)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleGetMountedWeapon)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleShowMountedWeapon)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*rideVehicle)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*stopRidingVehicle)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    // The general attach and detach slots carry no vehicle in their names and are separate from
    // vehicleAttachEntity; filling one does not fill the other.
    void (*attachToEntity)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*detachFromEntity)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setCrewAttachPosition)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    // Riders and incoming riders have separate pairs of slots, four in all. Install the four
    // together: with an increment filled and its decrement left null, a count could go up but not
    // come down again.
    void (*vehicleIncrementRiderCount)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleIncrementIncomingRiderCount)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleDecrementRiderCount)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    // Stands between the two decrement slots, so a positional list has to place it there as well.
    void (*vehicleTriggerGetMyName)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleDecrementIncomingRiderCount)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*namedEntityExists)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleGetVehicleEntityHandle)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getRidingVehicle)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    // Read and write are separate handlers that have to agree on the unit and on which tank they
    // mean, since nothing in this table ties them together.
    void (*getTankHFOV)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setTankHFOV)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getPreferredAttackRange)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*dontWaitForNoRenderToDeleteMe)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*redSquareHax)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*blockFacing)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*attachRingMountGunToGunner)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getWeaponType)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
};

// Installs a full replacement, not an addition. If a first table sets vehicleSetEngine and a
// second sets only vehicleSetBrake, the engine slot is null after the second call. To change one
// handler, copy the current table from the getter, alter the copy and install that.
void SetVehicleNativeServices(const VehicleNativeServices& services);
// Never null, even before an install; it then refers to a table with empty slots. Test a slot
// before calling it directly, because the protection for empty slots lies in the forwarding
// functions.
const VehicleNativeServices& GetVehicleNativeServices();

// These functions have the plain native signature, so they can be listed wherever a native handler
// with these two parameters is expected. Their addresses stay the same whichever handlers are
// installed.
void NativeVehicleSetEngine(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleSetMaxThrottle(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleSetThrottle(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleSetBrake(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleSetSteering(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleSetMaxSpeed(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleSetCruiseSpeed(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleGetVelocity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleEnablePhysics(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleSetGimpLevel(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleSecondaryTurn(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleSecondaryPitch(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleFireWeapon(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetVehicleWeaponDisabled(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleGetDeathTask(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleAllowAttack(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleAllowMove(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleInProximity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleAttachEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleAttachEntityToMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleAttachPlayerPassenger(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleGetAttachedEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleGetPlayerPassenger(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleMountedWeaponGetAttachedEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleGetMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleShowMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeRideVehicle(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeStopRidingVehicle(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeAttachToEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDetachFromEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetCrewAttachPosition(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleIncrementRiderCount(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleIncrementIncomingRiderCount(ObjectHandle owner, const ScriptNativeRecord* record);
// Listed in the same order as the slots, which makes it easy to check the two lists against each
// other when one is added.
void NativeVehicleDecrementRiderCount(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleTriggerGetMyName(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleDecrementIncomingRiderCount(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeNamedEntityExists(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleGetVehicleEntityHandle(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetRidingVehicle(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetTankHFOV(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetTankHFOV(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetPreferredAttackRange(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDontWaitForNoRenderToDeleteMe(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeRedSquareHax(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeBlockFacing(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeAttachRingMountGunToGunner(ObjectHandle owner, const ScriptNativeRecord* record);
// An answer of zero here may be a real value or the mark of an empty slot; a caller that must tell
// them apart can look at getWeaponType in the installed table.
void NativeGetWeaponType(ObjectHandle owner, const ScriptNativeRecord* record);

#pragma once
// The natives by which scripts drive a vehicle (engine, throttle, brake,
// steering, speeds, weapons, permissions), seat and unseat the player,
// let soldiers ride and attach, keep a troop vehicle's rider counts and
// read a few vehicle, tank and weapon facts. They live beside the vehicle,
// whose parts they reach.

#include "platform/rw/rw_v3d.h"
#include "script/handle_table.h"

struct ScriptNativeRecord;

void VehicleNativeVehicleSetEngine(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleSetMaxThrottle(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleSetThrottle(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleSetBrake(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleSetSteering(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleSetMaxSpeed(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleSetCruiseSpeed(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleGetVelocity(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleEnablePhysics(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleSetGimpLevel(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleSecondaryTurn(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleSecondaryPitch(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleFireWeapon(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeSetVehicleWeaponDisabled(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleGetDeathTask(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleAllowAttack(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleAllowMove(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleInProximity(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleAttachEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleAttachEntityToMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleAttachPlayerPassenger(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleGetAttachedEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleGetPlayerPassenger(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleMountedWeaponGetAttachedEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleGetMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleShowMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeRideVehicle(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeStopRidingVehicle(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeAttachToEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeDetachFromEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeSetCrewAttachPosition(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleIncrementRiderCount(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleIncrementIncomingRiderCount(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleDecrementRiderCount(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleTriggerGetMyName(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleDecrementIncomingRiderCount(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeNamedEntityExists(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeVehicleGetVehicleEntityHandle(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeGetRidingVehicle(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeGetTankHFOV(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeSetTankHFOV(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeGetPreferredAttackRange(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeDontWaitForNoRenderToDeleteMe(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeRedSquareHax(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeBlockFacing(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeAttachRingMountGunToGunner(ObjectHandle owner, const ScriptNativeRecord* record);
void VehicleNativeGetWeaponType(ObjectHandle owner, const ScriptNativeRecord* record);
// The vehicle of an AI object argument offers its cover points or withdraws them.
void VehicleNativeEnableVehicleCoverPoints(ObjectHandle owner, const ScriptNativeRecord* record);

namespace VehicleNatives {
// The stored max speed of a script speed (per hour, in script distance
// units): world units per frame.
float MaxSpeedOfScriptSpeed(float speed);
// The yaw (degrees, -180..180) that turns a ring-mounted gun facing
// boneAt to face along gunnerAt, both taken on the ground plane.
float RingMountAngle(const RwV3d& gunnerAt, const RwV3d& boneAt);
}  // namespace VehicleNatives

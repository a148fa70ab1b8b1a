#pragma once
// The natives that act on a tank (turret tracking, hatches, the restricted
// target zone), read the seated player's tank view, fire a vehicle weapon
// every update, and ask whether the tank that warned a soldier threatens
// it. They live beside the tank, whose parts they reach.

#include "script/objects/handle_table.h"

struct ScriptNativeRecord;

void TankNativeVehicleEnableTurretTrack(ObjectHandle owner, const ScriptNativeRecord* record);
void TankNativeVehicleDisableTurretTrack(ObjectHandle owner, const ScriptNativeRecord* record);
void TankNativeVehicleGetHatchState(ObjectHandle owner, const ScriptNativeRecord* record);
void TankNativeVehicleSetHatchState(ObjectHandle owner, const ScriptNativeRecord* record);
void TankNativeVehicleGetPlayerPosture(ObjectHandle owner, const ScriptNativeRecord* record);
void TankNativeSetRestrictedTankTargetZone(ObjectHandle owner, const ScriptNativeRecord* record);
void TankNativeClearRestrictedTankTargetZone(ObjectHandle owner, const ScriptNativeRecord* record);
void TankNativeFireWeaponContinuous(ObjectHandle owner, const ScriptNativeRecord* record);
void TankNativeIsThreatenedByTank(ObjectHandle owner, const ScriptNativeRecord* record);

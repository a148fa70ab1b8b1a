#pragma once
// The handlers of the natives that need a tank (turret tracking, hatches,
// the restricted target zone, the seated player's tank view), of the
// continuous fire of a vehicle weapon and of a soldier's question whether
// the tank that warned it threatens it: installed by the game from the
// tanks. A handler left out takes the native's arguments and leaves zeros.

#include "script/natives/core/script_natives.h"

struct TankNativeServices {
    void (*vehicleEnableTurretTrack)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleDisableTurretTrack)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleGetHatchState)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleSetHatchState)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*vehicleGetPlayerPosture)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setRestrictedTankTargetZone)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*clearRestrictedTankTargetZone)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*fireWeaponContinuous)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*isThreatenedByTank)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
};

void SetTankNativeServices(const TankNativeServices& services);
const TankNativeServices& GetTankNativeServices();

void NativeVehicleEnableTurretTrack(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleDisableTurretTrack(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleGetHatchState(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleSetHatchState(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeVehicleGetPlayerPosture(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetRestrictedTankTargetZone(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeClearRestrictedTankTargetZone(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeFireWeaponContinuous(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeIsThreatenedByTank(ObjectHandle owner, const ScriptNativeRecord* record);

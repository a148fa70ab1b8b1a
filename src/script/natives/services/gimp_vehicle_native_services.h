#pragma once
// The handlers of the natives that set a puppet vehicle's move and fire
// states and its speeds: installed by the game from the puppet vehicles. A
// handler left out takes the native's argument and changes nothing.

#include "script/natives/core/script_natives.h"

struct GimpVehicleNativeServices {
    void (*setMoveState)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setFireState)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setMoveSpeed)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setRotSpeed)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
};

void SetGimpVehicleNativeServices(const GimpVehicleNativeServices& services);
const GimpVehicleNativeServices& GetGimpVehicleNativeServices();

void NativeSetGimpVehicleMoveState(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetGimpVehicleFireState(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetGimpVehicleMoveSpeed(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetGimpVehicleRotSpeed(ObjectHandle owner, const ScriptNativeRecord* record);

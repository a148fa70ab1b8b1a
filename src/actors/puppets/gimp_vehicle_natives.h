#pragma once
// The natives that set a puppet vehicle's move and fire states and its
// speeds, on an owner that is one (others change nothing).

#include "script/natives/core/script_natives.h"

void GimpVehicleNativeSetMoveState(ObjectHandle owner, const ScriptNativeRecord* record);
void GimpVehicleNativeSetFireState(ObjectHandle owner, const ScriptNativeRecord* record);
// The speeds take the cell unchanged: a float cell stays a float.
void GimpVehicleNativeSetMoveSpeed(ObjectHandle owner, const ScriptNativeRecord* record);
void GimpVehicleNativeSetRotSpeed(ObjectHandle owner, const ScriptNativeRecord* record);

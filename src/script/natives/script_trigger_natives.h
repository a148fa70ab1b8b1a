#pragma once
// The natives through which a script reaches the trigger that owns it
// (slot, volume, orientation, action icon, position) and the spawning
// triggers, the vehicle a character's trigger names, and turns an entity's
// name into its handle.

#include "script/natives/script_natives.h"

void NativeGetEntityHandle(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeCreateMyChild(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeCreateSoldier(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeCreateTank(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetMyTriggerPointer(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetMyTriggerMetric(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetMyTriggerVectorComponent(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetMyTriggerActionIcon(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetMyTriggerPosition(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeRestoreMyTriggerPosition(ObjectHandle owner, const ScriptNativeRecord* record);
// The vehicle name of the owner's trigger when it is a soldier or puppet
// trigger, and of the trigger that made the owner when that is a soldier or
// a puppet; (0, 0) otherwise.
void NativeSoldierTriggerGetMyVehiclesName(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSoldierEntityGetMyVehiclesName(ObjectHandle owner, const ScriptNativeRecord* record);

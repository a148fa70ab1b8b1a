#pragma once
// The natives by which soldiers and the player take, aim and leave mounted
// machine guns, ask their burst and pause lengths, reload them, snap to a
// cover point, and carry props. The actors answer them.

#include "script/natives/core/script_natives.h"

void NativeAttachToMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDetachFromMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeAreWeUsingAMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeIsPlayerUsingAMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetMyMMGToFireEvenIfICantSeeTarget(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetMyMMGYawAndPitch(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetMyMMGMinBurstLength(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetMyMMGMaxBurstLength(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetMyMMGMinPauseLength(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetMyMMGMaxPauseLength(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeMountedWeaponReloaded(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeResetNPCMountedWeaponAimMatrix(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSnapToCover(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeAttachProp(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeAttachPropEx(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDetachProp(ObjectHandle owner, const ScriptNativeRecord* record);

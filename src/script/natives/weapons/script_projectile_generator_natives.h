/*
 * Declares the script entry points for projectile generators, all with one signature: the handle
 * of the calling object and the record of the call. Because they return void, a result can reach
 * the script only by way of the callee, not as a C++ return value.
 */
#pragma once
// The natives by which a level script makes, switches, aims and destroys its
// projectile generators. The actors answer them.

#include "script/natives/core/script_natives.h"

void NativePG_ManipulateProjectileGenerator(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePG_SetParentAndAttachPoint(ObjectHandle owner, const ScriptNativeRecord* record);
// The spelling Detatch recurs in the definition and in the service slot it reads, so a rename has
// to change them together.
void NativePG_DetatchFromParent(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePG_SetSplinePathFromName(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePG_TargetObjectByScript(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePG_TargetNamedObjectByScript(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePG_TargetPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePG_TargetNamedPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePG_EnableFiringStages(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePG_TargetDefault(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePG_EnableLOSCheck(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePG_ForcedFire(ObjectHandle owner, const ScriptNativeRecord* record);

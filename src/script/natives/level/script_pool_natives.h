#pragma once
// The spawn-pool natives (enrolling the running trigger, the manager, its
// state and sizes, special creation, spawn counts) and the soldier
// settings natives (death pickup, start state, colour-coded name, weapon
// drawing).

#include "script/natives/core/script_natives.h"

void NativeToggleCCESSPoolCreation(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetCCESSPoolManager(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetCCESSPoolManagerState(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeChangeCCESSPoolSize(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeClearCCESSPoolTriggers(ObjectHandle owner, const ScriptNativeRecord* record);
// The created entity's AI object, 0 when none was made.
void NativeSpecialCCESSPoolCreation(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetNumSpawnableEntities(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetPickup(ObjectHandle owner, const ScriptNativeRecord* record);
// 0 for an owner that is no soldier.
void NativeGetStartState(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeEnableColorCodedName(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeEnableWeaponRender(ObjectHandle owner, const ScriptNativeRecord* record);

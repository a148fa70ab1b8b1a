#pragma once
// The natives a script runs on its animated background object: its type
// word, carrying the player and manning its mounted weapon.

#include "script/natives/core/script_natives.h"

void NativeSetAnimatedBGEntityType(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeAttachPlayerToAnimatedBGEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeAnimatedBGEntityAttachPlayerToMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeAnimatedBGEntityMountedWeaponGetAttachedPlayer(ObjectHandle owner, const ScriptNativeRecord* record);

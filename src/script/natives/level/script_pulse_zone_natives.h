#pragma once
// The natives by which level scripts switch a pulse zone on and off and set
// its two user values, naming the zone by its trigger's proximity slot.

#include "script/natives/core/script_natives.h"

void NativePZManipulate(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePZSetUserData(ObjectHandle owner, const ScriptNativeRecord* record);

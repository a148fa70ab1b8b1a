#pragma once
// The performance record natives: the key bytes of a character's normal
// and special-idle performance records and of its last hit, the
// assassination values, the last hit's location and switching its
// performances off.

#include "script/natives/script_natives.h"

// Byte index (0..11) of the set-0 record = the value's low byte; other
// indices are ignored.
void NativeSetPerformanceValue(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetSpecialIdlePerformanceValue(ObjectHandle owner, const ScriptNativeRecord* record);
// -1 without a record (or an index outside it).
void NativeGetPerformanceValue(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetHitDeathValue(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetupAssassinationValues(ObjectHandle owner, const ScriptNativeRecord* record);
// A soldier's last hit location; -1 for others.
void NativeGetLastHitLocation(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDisablePerformances(ObjectHandle owner, const ScriptNativeRecord* record);

#pragma once
// The timer, random-number and unique-number natives, and the natives that
// only take their arguments (PlaySound, the multiplayer DropPickup).

#include "script/natives/core/script_natives.h"

// RegisterTimer(delay seconds, message, value) -> the timer's number, 0
// when none was set.
void NativeRegisterTimer(ObjectHandle owner, const ScriptNativeRecord* record);
// UnregisterTimerByMessage(message).
void NativeUnregisterTimerByMessage(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetUniqueNumber(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeRandRange(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeRandRangeFloat(ObjectHandle owner, const ScriptNativeRecord* record);
// PlaySound, DropPickup and RequestSaveGame: they only take their arguments.
void NativeNoEffect(ObjectHandle owner, const ScriptNativeRecord* record);

// Script seconds as timer frames: x 60, where a delay that is not a number
// or is negative counts as 0 and a delay too long for a float saturates.
float TimerDelayFrames(float seconds);

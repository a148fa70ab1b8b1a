#pragma once
// The timer natives: a script object sets or cancels the timer that posts
// a message to its AI object.

#include "script/script_natives.h"

// RegisterTimer(delay seconds, message, value) -> the timer's number, 0
// when none was set.
void NativeRegisterTimer(ObjectHandle owner, const ScriptNativeRecord* record);
// UnregisterTimerByMessage(message).
void NativeUnregisterTimerByMessage(ObjectHandle owner, const ScriptNativeRecord* record);

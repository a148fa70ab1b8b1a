/*
 * Declares handlers of the NativeHandler shape, in two groups. One group works from the owner
 * handle and leaves 0, or does nothing, when the object it needs isn't there; the other ignores
 * the owner and works on registers that all scripts share.
 */
#pragma once
// The natives through which a script reaches its own run-time objects (its
// state machine, AI object, task registers, threads, interrupts) and the
// global registers.

#include "script/natives/core/script_natives.h"

void NativeCreateThread(ObjectHandle owner, const ScriptNativeRecord* record);
// Hands the owner handle back as it came, without resolving it.
void NativeGetThisStateMachinePointer(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetMyAIObjectPointer(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetTaskReturnRegister(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetWakeUpMessageID(ObjectHandle owner, const ScriptNativeRecord* record);
// Takes a delay, which goes on to the AI object's DestroyOwner; the results are left before that
// call.
void NativeDestroySelf(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeRemoveInterrupt(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetGlobalRegisterAsInt(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetGlobalRegisterAsFloat(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetGlobalRegisterAsOther(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetGlobalRegisterAsGodName(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetGlobalRegisterAsInt(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetGlobalRegisterAsFloat(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetGlobalRegisterAsOther(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetGlobalRegisterAsGodName(ObjectHandle owner, const ScriptNativeRecord* record);

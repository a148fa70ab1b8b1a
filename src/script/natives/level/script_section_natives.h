/*
 * Declares handlers that share one signature, so the script machine can call them alike; answers
 * go back through the script call, not as C++ return values.
 */
#pragma once
// The natives with which mission scripts steer level streaming (sections
// and clump banks) and checkpoints.

#include "script/natives/core/script_natives.h"

void NativeIsLevelSectionLoaded(ObjectHandle owner, const ScriptNativeRecord* record);
// A bank that is neither loaded nor on disk is logged and not requested.
void NativeRequestClumpBankLoad(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeIsClumpBankLoaded(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetDefaultClumpBank(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetCheckPointRegister(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetCheckPointRegister(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetStartingSections(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeTakeCheckpointSnapshot(ObjectHandle owner, const ScriptNativeRecord* record);

#pragma once
// The mission natives: objectives (adding, flags, counters, the messages
// that activate or fail them, nag timers, targets, splines, sub-targets),
// the help-message queue, and the custom trigger's own natives (its start
// message, scene ids, send list and the model its entity shows).

#include "script/natives/core/script_natives.h"

void NativeAddObjective(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeRemoveObjective(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetObjectiveFlags(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetObjectiveFlags(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeClearObjectiveFlags(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetObjectiveCounter(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetObjectiveCounter(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeModifyObjectiveCounter(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePrintObjective(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetActivateMessage(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetCompleteMessage(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetFailMessage(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetIncrementCounterMessage(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetDecrementCounterMessage(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetObjectiveNagTimer(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetObjectiveTarget(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeEnableObjectiveTargetSystem(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetObjectiveSplinePath(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetObjectiveLookaheadDistance(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeAddSubObjectiveTarget(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeClearSubObjectiveTarget(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeClearAllSubObjectiveTargets(ObjectHandle owner, const ScriptNativeRecord* record);
// Only while the player's settings have help messages on.
void NativeDisplayHelpMessage(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeKillHelpMessage(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeClearAllHelpMessages(ObjectHandle owner, const ScriptNativeRecord* record);

// The custom natives act only for a custom trigger (type 11) or its entity.
void NativeCustomGetStartMessage(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeCustomGetSceneID(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeCustomSendMessages(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeCustomSetObject(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeCustomSetAnimatedObject(ObjectHandle owner, const ScriptNativeRecord* record);

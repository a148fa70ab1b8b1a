/*
 * Declares handlers that share one shape, the NativeHandler type, so that each can stand in a
 * table row or a variant list and be called with the running object's handle and the image's
 * record. Arguments and results don't show in these signatures: they travel on the VM's stack at
 * the cells the record gives, and NativeCall reads and leaves them. A declaration whose parameters
 * differ would no longer convert to NativeHandler.
 */
#pragma once
// The natives that turn names into objects and places: AI objects of named
// entities and triggers, positions and directions of named objects, named
// points and attach points, moving and turning the owner, teleports, and
// the task commands that hand an attach point to the owner's task.

#include "script/natives/core/script_natives.h"

// Where an argument is a GodID it covers two cells, the one argIndex gives and the next.
// NativeCall::God reads both; Word or Int would see only the first.
void NativeGetEntityFromName(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeIsNameValid(ObjectHandle owner, const ScriptNativeRecord* record);
// NativeCall's typed returns fill a single cell, base[0], so a vector split by axis takes three
// calls to read whole.
void NativeGetPositionXFromName(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetPositionYFromName(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetPositionZFromName(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetOrientationXFromName(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetOrientationYFromName(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetOrientationZFromName(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetOrientationXFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetOrientationYFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetOrientationZFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetAttachPointXFromNamedEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetAttachPointYFromNamedEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetAttachPointZFromNamedEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetAttachPointOrientationXFromNamedEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetAttachPointOrientationYFromNamedEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetAttachPointOrientationZFromNamedEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetupGotoPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetupMatchOrientation(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetMyPosition(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetMyOrientation(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeRotateMyOrientation(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeTeleportToNamedObject(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeTeleportNamedObjectToNamedPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetTaskCommandGoToAttachPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetTaskCommandTurnToAttachPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetTaskCommandTeleportToAttachPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeCompareGodalls(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeReturnNegGodID(ObjectHandle owner, const ScriptNativeRecord* record);

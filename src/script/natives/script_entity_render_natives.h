#pragma once
// The natives with which a script changes the look of its own entity: its
// collision priority, its fade and the visible parts of its model.

#include "script/handle_table.h"

struct ScriptNativeRecord;

void NativeSetPriorityCollision(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetFadeOut(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetFadeLevel(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetRenderPartState(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetRenderPartState(ObjectHandle owner, const ScriptNativeRecord* record);

#pragma once
// The scene and blending natives that need no scene map: a character's
// scene action messages and values, its five-way blends, and the angle of
// the ground under it.

#include "platform/rw/rw_v3d.h"
#include "script/natives/script_natives.h"

void NativeGetSceneActionMsg(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetSceneActionCount(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetSceneValue(ObjectHandle owner, const ScriptNativeRecord* record);
// which 0 and 1 a soldier's aim and movement blends; others do nothing.
void NativeSetFiveWayBlend(ObjectHandle owner, const ScriptNativeRecord* record);
// A soldier's head tracking on or off over the time.
void NativeSetHeadTrack(ObjectHandle owner, const ScriptNativeRecord* record);
// The ground's slope along the character's facing in whole degrees,
// 0..359; 0 without ground.
void NativeGetTerrainAngle(ObjectHandle owner, const ScriptNativeRecord* record);
// The angle from a ground normal and the character's right row.
int TerrainAngleOf(const RwV3d& normal, const RwV3d& right);

#pragma once
// The scene and blending natives that need no scene map: a character's
// scene action messages and values, its five-way blends, and the angle of
// the ground under it.

#include "platform/rw/rw_v3d.h"
#include "script/natives/core/script_natives.h"

class GameEntity;
struct PerformanceTurnState;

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

// The scene of the entity's scene-map data; a key the map does not hold
// starts nothing (and posts nothing).
void PlayEntityScene(GameEntity* entity, const RwV3d* position, const RwV3d* direction, int a);
void NativeSetSceneMap(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePlayCurrentScene(ObjectHandle owner, const ScriptNativeRecord* record);
// At a named place (facing as it does, or as the character does).
void NativePlayCurrentSceneAtNamedPoint(ObjectHandle owner, const ScriptNativeRecord* record);
// Turns the animation toward the AI's turn point (or its face-the-target
// point); reads none of its arguments.
void NativeSetTurnMode(ObjectHandle owner, const ScriptNativeRecord* record);
// The flat unit direction SetTurnMode turns to; false when neither the
// face-the-target flag nor a turn point is there.
bool TurnModeDirection(const PerformanceTurnState& state, const RwV3d& position, RwV3d* out);
// The animation's turn in whole degrees, 0..359.
void NativeGetTurnAmount(ObjectHandle owner, const ScriptNativeRecord* record);
int TurnAmountOf(const float q[4]);

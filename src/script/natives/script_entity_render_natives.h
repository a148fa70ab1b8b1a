#pragma once
// The natives with which a script changes the look of its own entity: its
// render priority, star status, collision priority, scale, size, fade and
// the visible parts of its model.

#include "script/handle_table.h"

class AnimObject;
class GameEntity;
class VehicleEntity;
struct ScriptNativeRecord;

// The characters' side of these natives, installed by the game; left out,
// an entity has no second animation object.
struct ScriptEntityLookServices {
    // The second animation object of a soldier or a puppet (its face); none
    // for other entities.
    AnimObject* (*secondAnimObject)(GameEntity* entity) = nullptr;
    // Shows the vehicle's destroyed part alone: 1 when it has one, else 0.
    int (*switchToDestroyedClump)(VehicleEntity* vehicle) = nullptr;
};

ScriptEntityLookServices& GetScriptEntityLookServices();
void SetScriptEntityLookServices(const ScriptEntityLookServices& services);

void NativeSetRenderPriority(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetStarStatus(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetPriorityCollision(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetEntityScale(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetMyWidthHeight(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetFadeOut(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetFadeLevel(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetRenderPartState(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetRenderPartState(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetRenderPartStateByName(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSwitchToDestroyedClump(ObjectHandle owner, const ScriptNativeRecord* record);

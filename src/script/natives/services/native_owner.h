#pragma once
// The steps by which natives reach what runs the script: the owner object,
// its AI object, the entity or trigger that owns that, and the AI object
// behind a handle argument. Each answers none when a step finds nothing.

#include "script/objects/handle_table.h"

class AIObject;
class GameEntity;
class ScriptObject;
class Trigger;

ScriptObject* NativeOwnerObject(ObjectHandle owner);
AIObject* NativeOwnerAIObject(ObjectHandle owner);
GameEntity* NativeOwnerEntity(ObjectHandle owner);
// The trigger itself, or the trigger that created the entity.
Trigger* NativeOwnerTrigger(ObjectHandle owner);
// The entity of an AI object named by a handle argument.
GameEntity* NativeEntityOfAIObject(ObjectHandle aiObject);

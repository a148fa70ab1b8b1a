/*
 * Walks from a handle to its script object, then its AI object, then the owning entity or trigger,
 * stopping with null at the first missing step.
 */
#include "script/natives/services/native_owner.h"

#include "script/objects/ai_object.h"
#include "script/objects/script_object.h"

ScriptObject* NativeOwnerObject(ObjectHandle owner) { return ResolveScriptObject(owner); }

AIObject* NativeOwnerAIObject(ObjectHandle owner) {
    ScriptObject* object = ResolveScriptObject(owner);
    return object ? object->GetAIObject() : nullptr;
}

GameEntity* NativeOwnerEntity(ObjectHandle owner) {
    AIObject* ai = NativeOwnerAIObject(owner);
    return ai ? ai->GetOwnerEntity() : nullptr;
}

Trigger* NativeOwnerTrigger(ObjectHandle owner) {
    AIObject* ai = NativeOwnerAIObject(owner);
    return ai ? ai->GetOwnerTrigger() : nullptr;
}

// Resolves the handle as an AI object directly, without going through a script object.
GameEntity* NativeEntityOfAIObject(ObjectHandle aiObject) {
    AIObject* ai = AIObject::Resolve(aiObject);
    return ai ? ai->GetOwnerEntity() : nullptr;
}

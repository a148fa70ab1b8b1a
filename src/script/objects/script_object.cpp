/*
 * Turns a handle into a ScriptObject pointer, testing the kind first because the cast is valid
 * just for slots that hold such pointers.
 */
#include "script/objects/script_object.h"

ScriptObject* ResolveScriptObject(ObjectHandle handle) {
    HandleKind kind = HandleKindOf(handle);
    if (kind < eHandlePObject || kind > eHandleTask) return nullptr;
    return static_cast<ScriptObject*>(ResolveHandle(handle));
}

ScriptObject* ResolveScriptObject(ObjectHandle handle, HandleKind kind) {
    if (kind < eHandlePObject || kind > eHandleTask) return nullptr;
    return static_cast<ScriptObject*>(ResolveHandleAs(handle, kind));
}

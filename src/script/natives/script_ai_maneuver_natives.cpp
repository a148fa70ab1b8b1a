/*
 * Routes three fire-and-movement script calls to handlers in a table owned here; a null handler
 * gets a bare Return instead, so the script call still completes.
 */
#include "script/natives/script_ai_maneuver_natives.h"

namespace {

AIManeuverNativeServices g_services;

void Forward(NativeHandler handler, ObjectHandle owner, const ScriptNativeRecord* record) {
    if (handler) {
        handler(owner, record);
        return;
    }
    NativeCall call(record);
    call.Return();
}

}  // namespace

// Replaces the whole table: a handler left null in the argument drops the one set earlier, and the
// next script call sees the change.
void SetAIManeuverNativeServices(const AIManeuverNativeServices& services) { g_services = services; }
const AIManeuverNativeServices& GetAIManeuverNativeServices() { return g_services; }

void NativeSetFireAndMovementPointFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(g_services.setFireAndMovementPointFromName, owner, record);
}

void NativeClearFireAndMovementPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(g_services.clearFireAndMovementPoint, owner, record);
}

void NativeSetFireAndMovementExclusionEnemyDistance(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(g_services.setFireAndMovementExclusionEnemyDistance, owner, record);
}

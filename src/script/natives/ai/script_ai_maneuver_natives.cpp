/*
 * Passes three script natives to handlers held in one file-wide table, which is copied in whole
 * and read afresh at each call.
 */
#include "script/natives/ai/script_ai_maneuver_natives.h"

namespace {

// A hook table the game installs once at start-up.
AIManeuverNativeServices g_services;

}  // namespace

// Replaces the whole table, so a member left null in the new one also clears the handler installed
// before.
void SetAIManeuverNativeServices(const AIManeuverNativeServices& services) { g_services = services; }
// Gives a reference to the live table; a later install shows through it.
const AIManeuverNativeServices& GetAIManeuverNativeServices() { return g_services; }

// An empty slot is passed on like any other; ForwardNative deals with it, so there is no test
// here.
void NativeSetFireAndMovementPointFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.setFireAndMovementPointFromName, owner, record);
}

void NativeClearFireAndMovementPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.clearFireAndMovementPoint, owner, record);
}

void NativeSetFireAndMovementExclusionEnemyDistance(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.setFireAndMovementExclusionEnemyDistance, owner, record);
}

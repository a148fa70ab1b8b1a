/*
 * Stores the trigger hooks and the general script hooks in separate tables. Getters return
 * references to them, so callers see a newly installed table at once.
 */
#include "script/natives/services/native_services.h"

namespace {

// Hook tables the game installs once at start-up.
NativeTriggerServices g_triggers;
ScriptNativeServices g_services;

}  // namespace

void SetNativeTriggerServices(const NativeTriggerServices& services) { g_triggers = services; }
const NativeTriggerServices& GetNativeTriggerServices() { return g_triggers; }
void SetScriptNativeServices(const ScriptNativeServices& services) { g_services = services; }
const ScriptNativeServices& GetScriptNativeServices() { return g_services; }

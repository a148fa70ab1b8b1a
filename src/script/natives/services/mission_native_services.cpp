/*
 * Keeps two independent hook tables, one for objectives and help messages and one for custom
 * triggers. Setting either replaces that whole table and leaves the other alone.
 */
#include "script/natives/services/mission_native_services.h"

namespace {

// Hook tables the game installs once at start-up.
ObjectiveNativeServices g_objectives;
CustomTriggerNativeServices g_custom;

}  // namespace

void SetObjectiveNativeServices(const ObjectiveNativeServices& services) { g_objectives = services; }
const ObjectiveNativeServices& GetObjectiveNativeServices() { return g_objectives; }
void SetCustomTriggerNativeServices(const CustomTriggerNativeServices& services) { g_custom = services; }
const CustomTriggerNativeServices& GetCustomTriggerNativeServices() { return g_custom; }

#include "world/proximity/proximity_trigger_services.h"

namespace {
// A hook table the game installs once at start-up.
ProximityTriggerServices g_services;
}  // namespace

void SetProximityTriggerServices(const ProximityTriggerServices& services) { g_services = services; }

const ProximityTriggerServices& GetProximityTriggerServices() { return g_services; }

#include "actors/pickups/pickup_spawn_services.h"

namespace {

// File-scope: the hooks src/game installs for every pickup.
PickupSpawnServices g_services;

}  // namespace

void SetPickupSpawnServices(const PickupSpawnServices& services) { g_services = services; }
const PickupSpawnServices& GetPickupSpawnServices() { return g_services; }

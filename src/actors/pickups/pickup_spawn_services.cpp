#include "actors/pickups/pickup_spawn_services.h"

namespace {

PickupSpawnServices g_services;

}  // namespace

void SetPickupSpawnServices(const PickupSpawnServices& services) { g_services = services; }
const PickupSpawnServices& GetPickupSpawnServices() { return g_services; }

/*
 * Keeps the spawn-pool and soldier tables as two independent copies; each setter replaces its
 * table whole, so a null slot in the new one drops the earlier handler.
 */
#include "script/natives/services/spawn_pool_native_services.h"

namespace {

// Hook tables the game installs once at start-up.
SpawnPoolNativeServices g_pools;
SoldierNativeServices g_soldiers;

}  // namespace

void SetSpawnPoolNativeServices(const SpawnPoolNativeServices& services) { g_pools = services; }
const SpawnPoolNativeServices& GetSpawnPoolNativeServices() { return g_pools; }
void SetSoldierNativeServices(const SoldierNativeServices& services) { g_soldiers = services; }
const SoldierNativeServices& GetSoldierNativeServices() { return g_soldiers; }

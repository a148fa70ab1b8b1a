/*
 * Empty bodies that let callers link; no pool is created or destroyed.
 */
#include "world/entity_pools.h"

void GameEntityPoolsInit() {}
void EntitySystemRestart() {}
void EntitySystemShutdown() {}

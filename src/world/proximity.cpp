/*
 * Empty hooks: callers can run the full sequence without any notice.
 */
#include "world/proximity.h"

void ProximityInit() {}
void ProximityRestart() {}
void ProximityShutdown() {}
void ProximityActivateAll() {}
void ProximityUpdateEntity(GameEntity*, ProximityState*) {}

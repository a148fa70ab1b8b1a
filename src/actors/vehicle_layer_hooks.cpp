// Vehicle-layer hooks that do nothing in this program: the player and the
// frame renderer call them at fixed points.
#include "actors/vehicle_entity.h"

void VehiclePlayerEnterHook(PlayerEntity*, VehicleEntity*) {}
void VehiclePlayerUpdateHook(PlayerEntity*, VehicleEntity*) {}
void VehiclePlayerExitHook(PlayerEntity*, VehicleEntity*) {}
void VehicleEntitiesRender() {}

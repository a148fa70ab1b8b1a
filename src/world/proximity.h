#pragma once
// The proximity triggers. (Placeholder until the world is built: an entity's
// test finds no trigger and changes nothing.)

class GameEntity;
struct ProximityState;

void ProximityInit();
void ProximityRestart();
void ProximityShutdown();
// Activates every trigger of the level once its objects exist.
void ProximityActivateAll();
// Tests the entity against the triggers of its grid cell.
void ProximityUpdateEntity(GameEntity* entity, ProximityState* state);

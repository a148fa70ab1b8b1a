/*
 * The scan is an empty body that leaves the camera untouched.
 */
#include "world/game_entity.h"

void GameEntity::ScanLists(RwCamera* camera) {}

/*
 * The four level hooks have empty bodies, so calling them changes nothing.
 */
#include "levelobjects/objective_manager.h"

void ObjectiveManager::LevelStart() {}
void ObjectiveManager::LevelClear() {}
void ObjectiveManager::LevelStop() {}
void ObjectiveManager::Tick(float frameTime) {}

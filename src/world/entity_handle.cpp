/*
 * Answers none to every question, whatever handle or entity is given.
 */
#include "world/entity_handle.h"

GameEntity* EntityFromHandle(EntityHandle) { return nullptr; }

const RwV3d* EntityWorldPosition(GameEntity*) { return nullptr; }

const RwV3d* EntityWorldAt(GameEntity*) { return nullptr; }

#pragma once
// The entity pools and the deferred destruction of entities: the entity
// system's level start, restart and shutdown, and the level-end passes that
// release every entity. GameEntity::Allocate, Destroy, DestroyNow and
// ProcessDeferredDeletes live here too.

#include "god/god_id.h"
#include "world/entity/entity_class_sizes.h"

#include <cstdint>

class GameEntity;
class GameEntityPool;

// The level start: the nine pools (with a level's nine counts, or the
// defaults for none), the lists set up, the handle table cleared. Only the
// first call after the game starts counts.
void GameEntityPoolsInit(const std::int32_t* counts = nullptr);
void EntitySystemRestart();
void EntitySystemShutdown();
bool EntitySystemStarted();

// Releases at once every listed entity whose model comes from the asset,
// and every entity already waiting to be released.
void DestroyEntitiesUsingAsset(GodID asset);
// Releases every listed entity at once.
void DestroyAllEntities();

GameEntityPool& GetGameEntityPool(int index);
// The newest entity waiting in the deferred-destroy list.
GameEntity* DeferredDestroyHead();

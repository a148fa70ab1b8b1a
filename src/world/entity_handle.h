#pragma once
// Entity handles as the database's named places resolve them.
// (Placeholder: no entities exist yet, so every handle resolves to none.)

#include "platform/rw/rw_v3d.h"

#include <cstdint>

class GameEntity;
using EntityHandle = std::uint32_t;

// The live entity of a handle, none when the handle is 0 or stale.
GameEntity* EntityFromHandle(EntityHandle handle);
// The entity's world position and the "at" axis of its frame's world matrix.
const RwV3d* EntityWorldPosition(GameEntity* entity);
const RwV3d* EntityWorldAt(GameEntity* entity);

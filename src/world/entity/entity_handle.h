#pragma once
// Entity handles: the 32-bit references through which everything outside the
// entity system holds an entity across frames. The slot (1 to 767) of the
// handle table is in the low half, the serial current when the slot was
// handed out in the high half; 0 is none. A handle whose entity was released
// resolves to none, even after its slot was given to another entity.

#include "platform/rw/rw_v3d.h"

#include <cstdint>

class GameEntity;
using EntityHandle = std::uint32_t;

constexpr int kEntityHandleSlots = 768;

struct EntityHandleEntry {
    EntityHandle handle;
    GameEntity* entity;
};

// Gives the entity the lowest free slot and stores the handle in it; 0 when
// the table is full (the entity then keeps handle 0).
int EntityHandleAllocate(GameEntity* entity);
// Frees the handle's entry (only while the entry still holds that handle).
void EntityHandleTableSlotFree(EntityHandle handle);
// None for 0, a slot outside 1 to 767, or a stale or freed handle.
GameEntity* EntityFromHandle(const EntityHandle* variable);
GameEntity* EntityFromHandleValue(EntityHandle handle);
// Writes the entity's handle (0 for none) into the variable and returns it.
EntityHandle StoreEntityHandle(EntityHandle* variable, const GameEntity* entity);

// Level start: every entry {0, none}, serial 1.
void EntityHandleTableClear();
// Level restart: the serial starts again at 1.
void EntityHandleSerialReset();

// The entity's world position and the "at" axis of its root frame's world
// matrix, as the database's named places resolve them; none without frame.
const RwV3d* EntityWorldPosition(GameEntity* entity);
const RwV3d* EntityWorldAt(GameEntity* entity);

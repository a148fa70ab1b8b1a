#pragma once
// Placeholder for the entity handle table until entities exist: handles are
// 32-bit values (serial in the high half, slot in the low half), and a small
// table resolves them to entity pointers. The real table replaces this file.

#include <cstdint>

using EntityHandle = std::uint32_t;

class GameEntity;

// The entity a handle names, or null when it is 0, stale or freed.
GameEntity* EntityFromHandleValue(EntityHandle handle);
// The entity's own handle (its m_handle), 0 for null or an unknown entity.
EntityHandle EntityHandleOf(const GameEntity* entity);

// Gives the entity a handle in the placeholder table (0 when it is full).
EntityHandle PlaceholderEntityAllocate(GameEntity* entity);
// Frees the entity's entry: its handle goes stale.
void PlaceholderEntityFree(EntityHandle handle);

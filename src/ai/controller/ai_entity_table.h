#pragma once
// The 32 AI slots: one entity handle per AI entity in the level. An entry is
// free when its handle no longer resolves, so a destroyed AI's slot is
// handed out again without any release.

#include "world/entity/entity_handle.h"

class GameEntity;

class AIEntityTable {
public:
    static constexpr int kSlots = 32;

    // The first slot whose handle does not resolve now holds the entity;
    // -1 when all 32 resolve.
    static int AllocSlot(GameEntity* entity);
    static void ClearSlot(int slot);
    static void Clear();
    // The entity in a slot, or none (also for slots outside 0..31).
    static GameEntity* Get(int slot);
};

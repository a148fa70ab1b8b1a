/*
 * Hands out, clears and resolves slots in one file-wide array of entity handles, scanning from
 * slot 0 for a free one.
 */
#include "ai/controller/ai_entity_table.h"

namespace {
// The one table of AI entities, walked by every perception check.
EntityHandle g_table[AIEntityTable::kSlots] = {};
}

int AIEntityTable::AllocSlot(GameEntity* entity) {
    for (int i = 0; i < kSlots; ++i) {
        if (EntityFromHandle(&g_table[i])) continue;
        StoreEntityHandle(&g_table[i], entity);
        return i;
    }
    return -1;
}

// A slot out of range, such as AllocSlot's -1, is ignored.
void AIEntityTable::ClearSlot(int slot) {
    if (slot >= 0 && slot < kSlots) g_table[slot] = 0;
}

void AIEntityTable::Clear() {
    for (EntityHandle& h : g_table) h = 0;
}

GameEntity* AIEntityTable::Get(int slot) {
    if (slot < 0 || slot >= kSlots) return nullptr;
    return EntityFromHandle(&g_table[slot]);
}

/*
 * Keeps a table of entity handles by player index and resolves them on each read, so no raw entity
 * pointer is stored here. Set, Get and ClearIf check the index before they touch the table.
 */
#include "world/entity/level_globals.h"

#include "god/god_level_surface_table.h"


namespace {
// The level's players by index, read by every area.
EntityHandle g_players[kLevelGlobalCount] = {};
bool InRange(int index) { return index >= 0 && index < kLevelGlobalCount; }
}  // namespace

void LevelGlobalSet(GameEntity* entity, int index) {
    if (!entity || !InRange(index)) return;
    StoreEntityHandle(&g_players[index], entity);
}

GameEntity* LevelGlobalGet(int index) {
    if (!InRange(index) || g_players[index] == 0) return nullptr;
    return EntityFromHandle(&g_players[index]);
}

void LevelGlobalClearIf(GameEntity* entity, int index) {
    if (!InRange(index) || !entity) return;
    // Compares the resolved entity, so an entry whose handle no longer resolves does not match and
    // is left as it is.
    if (g_players[index] != 0 && EntityFromHandle(&g_players[index]) == entity) g_players[index] = 0;
}

void ClearLevelGlobals() {
    for (int i = 0; i < 4; ++i) g_players[i] = 0;
}

void LevelWordsReset() { GetLevelSurfaceTable() = LevelSurfaceTable{}; }

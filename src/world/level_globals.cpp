#include "world/level_globals.h"

#include "god/god_level_surface_table.h"

GameEntity* LevelGlobalGet(int) { return nullptr; }

void LevelWordsReset() { GetLevelSurfaceTable() = LevelSurfaceTable{}; }

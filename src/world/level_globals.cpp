/*
 * Answers null for every index, so callers must cope without a player.
 */
#include "world/level_globals.h"

GameEntity* LevelGlobalGet(int) { return nullptr; }

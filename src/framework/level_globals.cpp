/*
 * Holds the level surface table; a reset clears the rows pointer without freeing it.
 */
#include "framework/level_globals.h"

void LevelWordsReset() { LevelSurfaces = LevelSurfaceTable{0, 0, nullptr}; }

LevelSurfaceTable LevelSurfaces = {0, 0, nullptr};

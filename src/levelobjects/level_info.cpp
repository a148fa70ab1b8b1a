/*
 * All three hooks are empty, so calling them changes nothing.
 */
#include "levelobjects/level_info.h"

void LevelInfo::LevelStart() {}
void LevelInfo::LevelClear() {}
void LevelInfo::LevelStop() {}

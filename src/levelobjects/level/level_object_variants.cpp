#include "levelobjects/level/level_object_variants.h"

namespace {
// File scope: one table per program, filled before the game starts.
LevelObjectVariants g_variants;
}  // namespace

LevelObjectVariants& GetLevelObjectVariants() { return g_variants; }

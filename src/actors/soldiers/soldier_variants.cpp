#include "actors/soldiers/soldier_variants.h"

namespace {
// File scope: one table per program, filled before the game starts.
SoldierVariants g_variants;
}  // namespace

SoldierVariants& GetSoldierVariants() { return g_variants; }

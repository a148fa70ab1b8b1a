#include "actors/player/player_variants.h"

namespace {
// File scope: one table per program, filled before the game starts.
PlayerVariants g_variants;
}  // namespace

PlayerVariants& GetPlayerVariants() { return g_variants; }

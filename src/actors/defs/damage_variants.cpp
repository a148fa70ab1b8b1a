#include "actors/defs/damage_variants.h"

namespace {
// File scope: one table per program, filled before the game starts.
DamageVariants g_variants;
}  // namespace

DamageVariants& GetDamageVariants() { return g_variants; }

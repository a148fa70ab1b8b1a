#include "world/entity/entity_variants.h"

namespace {
// File scope: one program's forms, set at its start-up.
EntityVariants g_variants;
}  // namespace

EntityVariants& GetEntityVariants() { return g_variants; }

/*
 * Keeps one file-local placeholder state and returns it by reference, so every caller shares it.
 */
#include "world/collision_placeholder.h"

namespace {
CollisionPlaceholder g_placeholder;
}  // namespace

CollisionPlaceholder& GetCollisionPlaceholder() { return g_placeholder; }

#pragma once
// What an explosion that hits an entity carries, as far as the world reads it.

#include "platform/rw/rw_matrix.h"
#include "world/entity/entity_handle.h"

struct ExplosionRecord {
    EntityHandle owner = 0;
    const void* shot = nullptr;  // the shot information, passed on
    RwMatrix matrix{};           // its translation is the explosion's position
    std::uint32_t value = 0;     // passed on to scripts
    float damage = 0.0f;
};

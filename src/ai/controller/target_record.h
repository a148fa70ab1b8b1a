#pragma once
// What an AI knows about one other AI entity (one record per AI slot).

#include "platform/rw/rw_v3d.h"
#include "world/entity/entity_handle.h"

#include <cstdint>

enum TargetSightBit : std::uint32_t {
    eSightVisible = 0x1,
    eSightPotential = 0x2,  // inside the view cone and range, not yet confirmed
};

struct TargetRecord {
    EntityHandle entity = 0;  // free while it does not resolve
    std::uint32_t sightBits = 0;
    std::int32_t toggle = 1;
    float distance = 1e37f;  // 1e37: not measured or out of range
    float timeUnseen = 0.0f;
    RwV3d lastKnownPos{0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(TargetRecord) == 32, "a target record keeps its size");

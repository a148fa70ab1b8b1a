#pragma once
// What a segment hits first over the loaded level. (Placeholder until ray
// queries are built: it hits what collision_placeholder.h holds, nothing
// by default.)

#include "platform/rw/rw_v3d.h"

#include <cstdint>

// 1 when something was hit; outPoint (optional) gets the nearest hit point,
// outNormal (optional, only with outPoint) its normal.
int WorldLineQuery(const RwV3d* start, const RwV3d* end, RwV3d* outPoint, RwV3d* outNormal, std::uint32_t mask,
                   int withEntities, int twoSided);

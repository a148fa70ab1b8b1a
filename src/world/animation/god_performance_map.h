/*
 * Binds the generic map record to the performance map type and its current-map setter.
 */
#pragma once
// Type 16: the level's performance map.

#include "world/animation/anim_maps.h"
#include "world/animation/god_map_record.h"

class GodPerformanceMap final : public GodMapRecord<PerformanceMap, SetCurrentPerformanceMap> {
public:
    explicit GodPerformanceMap(GodID assetId) : GodMapRecord(assetId) {}
};

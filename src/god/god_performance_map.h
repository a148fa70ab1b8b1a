/*
 * Binds the shared map record template to the PerformanceMap type and its SetCurrentPerformanceMap
 * function.
 */
#pragma once
// Type 16: the level's performance map.

#include "god/god_map_record.h"
#include "world/anim_maps.h"

class GodPerformanceMap final : public GodMapRecord<PerformanceMap, SetCurrentPerformanceMap> {
public:
    explicit GodPerformanceMap(GodID assetId) : GodMapRecord(assetId) {}
};

/*
 * Binds the shared map record template to PerformanceMap, with SetCurrentPerformanceMap as its
 * setter argument.
 */
#pragma once
// Type 16: the level's performance map.

#include "world/anim_maps.h"
#include "world/god_map_record.h"

class GodPerformanceMap final : public GodMapRecord<PerformanceMap, SetCurrentPerformanceMap> {
public:
    explicit GodPerformanceMap(GodID assetId) : GodMapRecord(assetId) {}
};

/*
 * Binds TransitionMap and its current-map setter to the shared map record, adding nothing else.
 */
#pragma once
// Type 41: the level's transition map.

#include "world/animation/anim_maps.h"
#include "world/animation/god_map_record.h"

class GodTransitionMap final : public GodMapRecord<TransitionMap, SetCurrentTransitionMap> {
public:
    explicit GodTransitionMap(GodID assetId) : GodMapRecord(assetId) {}
};

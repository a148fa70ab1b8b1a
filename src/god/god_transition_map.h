/*
 * Fits the shared map record to transition maps by naming the map type and its setter.
 */
#pragma once
// Type 41: the level's transition map.

#include "god/god_map_record.h"
#include "world/anim_maps.h"

class GodTransitionMap final : public GodMapRecord<TransitionMap, SetCurrentTransitionMap> {
public:
    explicit GodTransitionMap(GodID assetId) : GodMapRecord(assetId) {}
};

/*
 * Binds SceneMap and its current-map setter to the shared map record, adding nothing else.
 */
#pragma once
// Type 24: the level's scene map.

#include "world/animation/anim_maps.h"
#include "world/animation/god_map_record.h"

class GodSceneMap final : public GodMapRecord<SceneMap, SetCurrentSceneMap> {
public:
    explicit GodSceneMap(GodID assetId) : GodMapRecord(assetId) {}
};

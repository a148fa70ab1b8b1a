#pragma once
// Type 24: the level's scene map.

#include "god/god_map_record.h"
#include "world/anim_maps.h"

class GodSceneMap final : public GodMapRecord<SceneMap, SetCurrentSceneMap> {
public:
    explicit GodSceneMap(GodID assetId) : GodMapRecord(assetId) {}
};

#pragma once
// Type 18: the level's hit and death map.

#include "world/animation/anim_maps.h"
#include "world/animation/god_map_record.h"

class GodHitDeathMap final : public GodMapRecord<HitDeathMap, SetCurrentHitDeathMap> {
public:
    explicit GodHitDeathMap(GodID assetId) : GodMapRecord(assetId) {}
};

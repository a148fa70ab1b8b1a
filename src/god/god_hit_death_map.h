#pragma once
// Type 18: the level's hit and death map.

#include "god/god_map_record.h"
#include "world/anim_maps.h"

class GodHitDeathMap final : public GodMapRecord<HitDeathMap, SetCurrentHitDeathMap> {
public:
    explicit GodHitDeathMap(GodID assetId) : GodMapRecord(assetId) {}
};

#pragma once
// What the named-place records (types 44, 45 and 46) answer: a position and
// a direction in the level, or none.

#include "god/god_asset.h"
#include "platform/rw/rw_v3d.h"

class GodPlace : public GodAsset {
public:
    explicit GodPlace(GodID assetId) : GodAsset(assetId) {}

    virtual const RwV3d* GetPosition() = 0;
    virtual const RwV3d* GetDirection() = 0;

protected:
    ~GodPlace() = default;
};

// An object that holds its own position and direction (a place with flag 0x1).
class GodPlaceSource {
public:
    virtual const RwV3d* PlacePosition() = 0;
    virtual const RwV3d* PlaceDirection() = 0;

protected:
    ~GodPlaceSource() = default;
};

// The record as a named place, or none for the other types.
GodPlace* GodAsPlace(GodAsset* record);

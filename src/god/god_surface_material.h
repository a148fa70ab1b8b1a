#pragma once
// Type 54: the values of one surface. Each value comes in its own record;
// the surface's row of the level table is written whenever one arrives
// once the surface number is known.

#include "god/god_asset.h"

#include <cstdint>

class GodSurfaceMaterial final : public GodAsset {
public:
    static constexpr int kType = 54;
    explicit GodSurfaceMaterial(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    int GetType() const override { return kType; }

    std::int32_t surface = -1;
    std::int32_t value2 = -1;
    std::int32_t value3 = -1;
    std::int32_t value4 = -1;  // a float, truncated
    std::int32_t arrived = 0;
};

// Request callback for one value (user1: the material, user2: its field).
int GodSurfaceMaterialArrived(GodAsset* record, void* user1, void* user2);
// A float truncated toward 0, saturating outside the 32-bit range (NaN: 0).
std::int32_t GodTruncateToInt(float value);

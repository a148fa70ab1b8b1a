#pragma once
// Type 53: the surface materials of one group.

#include "god/god_asset.h"

class GodMaterialGroup final : public GodAsset {
public:
    static constexpr int kType = 53;
    explicit GodMaterialGroup(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    int GetType() const override { return kType; }
};

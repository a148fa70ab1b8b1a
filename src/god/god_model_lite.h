#pragma once
// Type 48: the reduced model of a weapon that is wanted only for its
// collision. It loads the collision DFF and is itself discarded.

#include "god/god_asset.h"

class GodModelLite final : public GodAsset {
public:
    static constexpr int kType = 48;
    explicit GodModelLite(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    int GetType() const override { return kType; }
};

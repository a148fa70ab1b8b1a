#pragma once
// Type 26: a non-player weapon's data, which names its model.

#include "god/god_asset.h"
#include "god/god_ref_entry.h"

class GodWeaponData final : public GodAsset {
public:
    static constexpr int kType = 26;
    explicit GodWeaponData(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    int GetType() const override { return kType; }

    GodRefEntry model;  // kind 1
};

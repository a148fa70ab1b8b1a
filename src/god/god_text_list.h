#pragma once
// Type 49: a list of texts to load.

#include "god/god_asset.h"

class GodTextList final : public GodAsset {
public:
    static constexpr int kType = 49;
    explicit GodTextList(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    int GetType() const override { return kType; }
};

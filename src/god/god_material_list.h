#pragma once
// Type 52: the level's material groups ("Surfaces+Materials").

#include "god/god_asset.h"

class GodMaterialList final : public GodAsset {
public:
    static constexpr int kType = 52;
    explicit GodMaterialList(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    int GetType() const override { return kType; }
};

// Requests every entry of a body as the type, without callback.
void GodRequestEveryEntry(GodStream& stream, int type);

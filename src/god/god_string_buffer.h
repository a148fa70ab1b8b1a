#pragma once
// Type 59: a text held in a database string (256 bytes).

#include "god/god_asset.h"

class GodStringBuffer final : public GodAsset {
public:
    static constexpr int kType = 59;
    explicit GodStringBuffer(GodID assetId) : GodAsset(assetId) {}

    // Takes a database string; without one the record holds no text.
    int Read(GodStream& stream, const GodRecordHeader& header) override;
    void Release() override;
    int GetType() const override { return kType; }

    char* buffer = nullptr;
};

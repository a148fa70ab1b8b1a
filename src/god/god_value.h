#pragma once
// Type 1: one 32-bit value, an integer, the bits of a float or a unique
// number ("god_int", "god_float", "god_unique").

#include "god/god_asset.h"

class GodValue final : public GodAsset {
public:
    static constexpr int kType = 1;
    explicit GodValue(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    int GetType() const override { return kType; }

    float AsFloat() const;

    std::uint32_t value = 0;
};

// The record as a value, or none when it is of another type.
GodValue* GodAsValue(GodAsset* record);

#pragma once
// Type 57: an array of values, each arriving in its own record.

#include "god/god_asset.h"

#include <cstdint>

class GodValueArray final : public GodAsset {
public:
    static constexpr int kType = 57;
    explicit GodValueArray(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    void Release() override;
    int GetType() const override { return kType; }

    std::int32_t count = 0;
    std::uint32_t* values = nullptr;
};

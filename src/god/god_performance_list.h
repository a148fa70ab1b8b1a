#pragma once
// Type 17: the performance definitions to load.

#include "god/god_asset.h"

class GodPerformanceList final : public GodAsset {
public:
    explicit GodPerformanceList(GodID assetId) : GodAsset(assetId) {}

    // Counts one load step done, then requests each listed definition.
    int Read(GodStream& stream, const GodRecordHeader& header) override;
    // Answers the base's 0.
};

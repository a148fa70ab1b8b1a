#pragma once
// Type 51: the surface numbers of the level. When the last of them has
// arrived it builds the level's surface table and asks for the materials.

#include "god/god_asset.h"

#include <cstdint>

class GodSurfaceList final : public GodAsset {
public:
    static constexpr int kType = 51;
    static constexpr const char* kMaterialsKey = "Surfaces+Materials";

    explicit GodSurfaceList(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    int GetType() const override { return kType; }

    // One surface number has arrived (none: it never will).
    void CountArrival(const std::int32_t* surface);

    // Builds the table once every number has arrived.
    void Complete();

    std::int32_t expected = 0;
    std::int32_t highest = 0;  // then the row count
    std::int32_t arrived = 0;
};

// Request callback for one surface number (user1: the list). Answers 0.
int GodSurfaceNumberArrived(GodAsset* record, void* user1, void* user2);

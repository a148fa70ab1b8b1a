#pragma once
// Type 56: one row of a particle event table; it fills the row it is
// pointed at with a value and the id of a value array.

#include "god/god_asset.h"

#include <cstdint>

// 12 bytes in the console's tables.
struct ParticleEventRow {
    std::int32_t value = -1;
    GodID values;  // a GodValueArray, kept loaded
};

class GodParticleEventRow final : public GodAsset {
public:
    static constexpr int kType = 56;
    explicit GodParticleEventRow(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    int GetType() const override { return kType; }

    ParticleEventRow* row = nullptr;
};

// Request callback: stores the delivered array's id in the GodID at user2
// and answers 1, so the array stays loaded.
int GodParticleEventArrayArrived(GodAsset* record, void* user1, void* user2);

#pragma once
// Type 55: the particle event table of one kind of impact. The effects code
// requests it and points it at its own count word and table pointer before
// it arrives; on arrival it fills them with one row per entry.

#include "god/god_asset.h"
#include "god/god_particle_event_row.h"

#include <cstdint>

class GodParticleEventTable final : public GodAsset {
public:
    static constexpr int kType = 55;
    explicit GodParticleEventTable(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    int GetType() const override { return kType; }

    std::int32_t* ownerCount = nullptr;
    ParticleEventRow** ownerTable = nullptr;
};

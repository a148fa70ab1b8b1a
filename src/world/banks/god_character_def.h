#pragma once
// Type 4: a character's definition: up to three models (each named through
// a model reference) and five values that the character code reads.

#include "god/god_asset.h"
#include "god/god_ref_entry.h"

#include <cstdint>

class GodClump;

class GodCharacterDef final : public GodAsset {
public:
    static constexpr int kType = 4;
    explicit GodCharacterDef(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    int GetType() const override { return kType; }

    // The loaded models of the first, second and third entry; none when not
    // loaded (the third also when the definition has none).
    GodClump* GetModel0() const;
    GodClump* GetModel1() const;
    GodClump* GetModel2() const;

    GodRefEntry model1;  // kind 2
    GodRefEntry model0;  // kind 1
    GodRefEntry model2;  // kind 3, optional
    // Kinds 7, 4, 5 and 6, then kind 8 through a deferred reference.
    std::uint32_t values[5] = {0, 0, 0, 0, 0xFFFFFFFFu};
};

#pragma once
// Type 39: a vehicle's definition: its model, its sound set, four model
// references and the values the vehicle code reads, all in one heap block
// made with the record.

#include "god/god_asset.h"
#include "god/god_ref_entry.h"

#include <cstdint>

class GodClump;
class GodSoundSet;

constexpr int kGodVehicleDefKinds = 31;  // entry kinds 1 to 30

struct GodVehicleDefBlock {
    GodSoundSet* soundSet;  // kind 6
    GodRefEntry model;      // kind 1
    GodRefEntry refs[4];    // kinds 7, 11, 12 and 30, each a model reference
    // The value of each kind that carries one (index = kind; 0 for the others).
    std::uint32_t values[kGodVehicleDefKinds];
    char* name;  // kind 5: a heap copy of the text, none for an empty one
};

class GodVehicleDef final : public GodAsset {
public:
    static constexpr int kType = 39;
    // Allocates the (zeroed) block.
    explicit GodVehicleDef(GodID assetId);

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    // Frees the text and the block.
    void Release() override;
    int GetType() const override { return kType; }

    // The loaded model of the kind-1 entry, or none.
    GodClump* GetModel() const;
    // The index of a reference kind in refs, or -1.
    static int RefIndexOfKind(std::uint32_t kind);

    GodVehicleDefBlock* block = nullptr;
};

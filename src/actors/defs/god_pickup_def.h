#pragma once
// Type 43: a pickup asset: the model a pickup type shows. When its number
// arrives the model is written into that pickup type's record.

#include "god/god_asset.h"
#include "god/god_ref_entry.h"

class GodPickupDef final : public GodAsset {
public:
    static constexpr int kType = 43;
    explicit GodPickupDef(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    int GetType() const override { return kType; }

    GodRefEntry model;  // kind 1
};

// The number callback (user2: the definition). A number outside the pickup
// types, negative ones included, changes nothing.
int GodPickupDefNumberArrived(GodAsset* record, void* user1, void* user2);

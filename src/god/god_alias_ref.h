#pragma once
// Type 38: names one sound alias.

#include "god/god_asset.h"
#include "god/god_ref_entry.h"

class GodAliasRef final : public GodAsset {
public:
    static constexpr int kType = 38;
    explicit GodAliasRef(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    int GetType() const override { return kType; }

    GodRefEntry entry;
};

// Request callback: copies the alias id that the delivered reference holds
// into the GodID at user2. Answers 0: the reference is discarded.
int GodAliasRefCopyId(GodAsset* record, void* user1, void* user2);

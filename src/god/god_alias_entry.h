#pragma once
// Types 35 to 37: one sub-alias of a container (35 for type 27, 36 for 28,
// 37 for 29): kind 1 names its alias reference, kind 2 the value (weight,
// start time or key).

#include "god/god_asset.h"
#include "god/god_ref_entry.h"

class GodAliasEntry final : public GodAsset {
public:
    GodAliasEntry(GodID assetId, int typeCode) : GodAsset(assetId), type(typeCode) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    int GetType() const override { return type; }

    int type;
    GodRefEntry refs[2];
};

// Request callback of a container for one entry: user1 is the container's
// id slot, user2 its value slot. Answers 0.
int GodAliasEntryArrived(GodAsset* record, void* user1, void* user2);

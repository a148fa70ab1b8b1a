#pragma once
// Types 31 to 34: the sub-alias list of a container alias (31 for type 30,
// 32 for 27, 33 for 28, 34 for 29), a raw array of reference entries that
// the container takes over on arrival.

#include "god/god_asset.h"
#include "god/god_ref_entry.h"

class GodAliasList final : public GodAsset {
public:
    GodAliasList(GodID assetId, int typeCode) : GodAsset(assetId), type(typeCode) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    void Release() override;
    int GetType() const override { return type; }

    // Hands the entries over; the list is left with count -1 and no block.
    GodRefEntry* TakeEntries(int* countOut);

    int type;
    GodRefEntry* entries = nullptr;
    int count = 0;
};

// The record as an alias list (types 31 to 34), or none.
GodAliasList* GodAsAliasList(GodAsset* record);

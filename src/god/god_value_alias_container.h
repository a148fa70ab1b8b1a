#pragma once
// What the weighted (27), sequence (28) and index (29) sound aliases share:
// their sub-aliases with one value each (weight, start time or key), filled
// from an asset set or, for level records, as the list and entry records
// arrive.

#include "god/god_ref_entry.h"
#include "god/god_sound_alias.h"

#include <cstdint>

class GodValueAliasContainer : public GodSoundAlias {
public:
    explicit GodValueAliasContainer(GodID assetId) : GodSoundAlias(assetId) {}

    // The level record: one reference entry naming the sub-alias list.
    int Read(GodStream& stream, const GodRecordHeader& header) override;
    void Release() override;
    // The asset set form: a count, then {sub-alias id, value} pairs.
    int ReadSet(GodStream& stream, const GodRecordHeader& header);

    // The list and entry types that go with the container's type.
    int ListType() const { return GetType() + 5; }
    int EntryType() const { return GetType() + 8; }
    // Whether sub-alias i is loaded as a sound alias.
    GodSoundAlias* LoadedSubAlias(int i) const;
    // Empty arrays of n sub-aliases (none for n = 0); false without memory.
    bool AllocateArrays(int n);

    GodID* ids = nullptr;
    std::uint32_t* values = nullptr;
    int count = 0;
    GodRefEntry* rawList = nullptr;

protected:
    ~GodValueAliasContainer() = default;

private:
    void FreeArrays();
};

// Request callback for the container's list (user1: the container).
int GodValueAliasListArrived(GodAsset* record, void* user1, void* user2);

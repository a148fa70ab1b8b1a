/*
 * Holds a block of sound alias ids and fills it through alias references. The constructor makes
 * the block with empty ids, Read aims one request at each named slot, and Release cancels those
 * requests before freeing the block they write into.
 */
#include "god/god_sound_set.h"

#include "core/heap_layer.h"
#include "god/god_alias_ref.h"
#include "god/god_database.h"
#include "god/god_ref_entry.h"

#include <algorithm>

GodSoundSet::GodSoundSet(GodID assetId) : GodAsset(assetId) {
    aliases = static_cast<GodID*>(MemAllocRaw(sizeof(GodID) * kGodSoundSetSlots));
    if (aliases) std::fill(aliases, aliases + kGodSoundSetSlots, GodID{});
}

int GodSoundSet::SlotOfKind(unsigned kind) {
    // Kinds 1 to 15 each map to a different slot from 0 to 14: kind 1 goes to slot 2, kind 7 to
    // slot 0. Cleared entries have kind 0 and give -1, so Read skips them.
    static constexpr int kSlots[16] = {-1, 2, 4, 8, 9, 14, 1, 0, 3, 5, 11, 12, 13, 6, 7, 10};
    return kind < 16 ? kSlots[kind] : -1;
}

int GodSoundSet::Read(GodStream& stream, const GodRecordHeader& header) {
    GodRefEntry entries[kGodSoundSetSlots];
    GodReadRefEntries(stream, header.BodyLength(), entries, kGodSoundSetSlots);
    if (!aliases) return 1;
    for (const GodRefEntry& e : entries) {
        int slot = SlotOfKind(e.Kind());
        if (slot >= 0) GodAssetRequest(e.id, GodAliasRef::kType, GodAliasRefCopyId, nullptr, &aliases[slot]);
    }
    return 1;
}

void GodSoundSet::Release() {
    // The alias references still to come would fill the slots.
    GodAssetDropRequestsInto(aliases, sizeof(GodID) * kGodSoundSetSlots);
    MemFreeRaw(aliases);
    aliases = nullptr;
}

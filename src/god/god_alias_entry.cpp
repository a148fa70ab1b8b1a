/*
 * Reads an alias entry's two refs and, once the entry has arrived, requests what they point to.
 */
#include "god/god_alias_entry.h"

#include "god/god_alias_ref.h"
#include "god/god_copy_callbacks.h"
#include "god/god_database.h"
#include "god/god_value.h"

int GodAliasEntry::Read(GodStream& stream, const GodRecordHeader& header) {
    // Type 36 takes its length from BodyLength4, the other types from BodyLength.
    GodReadRefEntries(stream, type == 36 ? header.BodyLength4() : header.BodyLength(), refs, 2);
    return 1;
}

int GodAliasEntryArrived(GodAsset* record, void* user1, void* user2) {
    // Only types 35 to 37 may be cast to GodAliasEntry below.
    if (!record || record->GetType() < 35 || record->GetType() > 37) return 0;
    auto* entry = static_cast<GodAliasEntry*>(record);
    for (const GodRefEntry& ref : entry->refs) {
        // The kind decides which user pointer goes along; refs of other kinds are skipped.
        if (ref.Kind() == 1) {
            GodAssetRequest(ref.id, GodAliasRef::kType, GodAliasRefCopyId, nullptr, user1);
        } else if (ref.Kind() == 2) {
            GodAssetRequest(ref.id, GodValue::kType, GodValueCopy, nullptr, user2);
        }
    }
    return 0;
}

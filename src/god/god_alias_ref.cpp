/*
 * Reads one reference entry from the body and lets a request callback copy its id out; a null
 * record or one of another type leaves the target untouched.
 */
#include "god/god_alias_ref.h"

int GodAliasRef::Read(GodStream& stream, const GodRecordHeader& header) {
    GodReadRefEntries(stream, header.BodyLength(), &entry, 1);
    return 1;
}

int GodAliasRefCopyId(GodAsset* record, void*, void* user2) {
    if (record && record->GetType() == GodAliasRef::kType && user2) {
        *static_cast<GodID*>(user2) = static_cast<GodAliasRef*>(record)->entry.id;
    }
    return 0;
}

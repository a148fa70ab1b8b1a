/*
 * Requests the named objects a set lists and takes its name from one of them. Read sends each
 * member to GodSetMemberArrived, which requests that member's string with the set's name field as
 * the destination.
 */
#include "god/god_set.h"

#include "core/heap_layer.h"
#include "god/god_copy_callbacks.h"
#include "god/god_database.h"
#include "god/god_string.h"

namespace {

constexpr std::uint32_t kMemberMask = 0xF;
constexpr std::uint32_t kMember = 8;

}  // namespace

int GodSet::Read(GodStream& stream, const GodRecordHeader& header) {
    std::size_t n = header.BodyLength4() / kGodRefEntrySize;
    GodRefEntry e;
    for (std::size_t i = 0; i < n && GodReadRefEntry(stream, &e); ++i) {
        // Members are told by the low four bits, not by the reference kind: 0x18 passes and 0x19
        // does not.
        if ((e.kindWord & kMemberMask) == kMember) {
            GodAssetRequest(e.id, GodNamedObject::kType, GodSetMemberArrived, this, nullptr);
        }
    }
    return 1;
}

void GodSet::Release() {
    MemFree(name);
    name = nullptr;
}

int GodSetMemberArrived(GodAsset* record, void* user1, void*) {
    auto* set = static_cast<GodSet*>(user1);
    // Once the set has a name, later members are ignored.
    if (!set || set->name || !record || record->GetType() != GodNamedObject::kType) return 0;
    auto* member = static_cast<GodNamedObject*>(record);
    GodAssetRequest(member->nameEntry.id, GodString::kType, GodStringDup31, nullptr, &set->name);
    return 0;
}

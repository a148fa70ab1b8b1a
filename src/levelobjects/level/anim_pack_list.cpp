/*
 * Turns pack ids into bank file names: an entry takes its id at once with an empty name, and
 * CopyName fills the name in when the text record is delivered. The request carries the entry's
 * address, so the entry has to stay in place until then.
 */
#include "levelobjects/level/anim_pack_list.h"

#include "core/host_log.h"
#include "god/god_database.h"
#include "god/god_string.h"
#include "levelobjects/trigger/payload_words.h"

#include <cstdio>

namespace {

constexpr int kTextRecord = 2;

// The text record's name into its pack entry.
int CopyName(GodAsset* record, void* entry, void*) {
    auto* pack = static_cast<AnimPackEntry*>(entry);
    const char* text = record && record->GetType() == kTextRecord ? static_cast<GodString*>(record)->GetText() : nullptr;
    // Cuts a longer name to 31 characters and its terminator; a missing record or one of another
    // type gives an empty name.
    std::snprintf(pack->name, sizeof pack->name, "%s", text ? text : "");
    return 1;
}

}  // namespace

void RequestAnimPackName(AnimPackEntry& entry, GodID id) {
    entry.id = id;
    entry.name[0] = '\0';
    if (id.first != 0 || id.second != 0) GodAssetRequest(id, kTextRecord, CopyName, &entry, nullptr);
}

bool ReadAnimPackList(const AttributeIterator& it, AnimPackEntry (&list)[kAnimPackSlots]) {
    if (it.PayloadSize() < 8u * kAnimPackSlots) {
        HostLog("animation packs: a pack list of %u bytes; six ids take 48\n", it.PayloadSize());
        return false;
    }
    const std::uint8_t* p = it.Payload();
    // Entry i takes the words at bytes 8i and 8i + 4, so entry 5 ends at byte 48.
    for (int i = 0; i < kAnimPackSlots; ++i) RequestAnimPackName(list[i], GodID{U32At(p + 8 * i), U32At(p + 8 * i + 4)});
    return true;
}

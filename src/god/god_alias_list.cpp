/*
 * Holds a raw block of reference entries that has one owner at a time: Read allocates and fills
 * it, TakeEntries passes it to the caller, and Release frees whatever the list still holds.
 */
#include "god/god_alias_list.h"

#include "core/heap_layer.h"
#include "core/host_log.h"

#include <algorithm>

int GodAliasList::Read(GodStream& stream, const GodRecordHeader& header) {
    // A second Read would otherwise lose the block of the first.
    Release();
    std::size_t length = type == 33 ? header.BodyLength4() : header.BodyLength();
    // The smaller of declared length and remaining bytes is divided down to whole entries, so a
    // cut body gives a shorter list and a partial last entry is not counted.
    std::size_t n = std::min<std::size_t>(length, stream.Remaining()) / kGodRefEntrySize;
    count = 0;
    if (n == 0) return 1;
    entries = static_cast<GodRefEntry*>(MemAllocRaw(n * sizeof(GodRefEntry)));
    if (!entries) {
        HostLog("god: no memory for the %zu entries of alias list (%x,%x)\n", n, id.first, id.second);
        return 1;
    }
    count = GodReadRefEntries(stream, n * kGodRefEntrySize, entries, static_cast<int>(n));
    return 1;
}

void GodAliasList::Release() {
    MemFreeRaw(entries);
    entries = nullptr;
    count = 0;
}

GodRefEntry* GodAliasList::TakeEntries(int* countOut) {
    GodRefEntry* taken = entries;
    *countOut = count > 0 ? count : 0;
    entries = nullptr;
    // The list no longer points at the block, so its Release cannot free what the caller now owns;
    // -1 makes a repeated take report 0 entries.
    count = -1;
    return taken;
}

GodAliasList* GodAsAliasList(GodAsset* record) {
    if (!record) return nullptr;
    int t = record->GetType();
    return t >= 31 && t <= 34 ? static_cast<GodAliasList*>(record) : nullptr;
}

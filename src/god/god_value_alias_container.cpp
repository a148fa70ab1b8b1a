/*
 * Keeps two parallel arrays, in which slot i holds a sub-alias id and the value that belongs to
 * it. ReadSet fills both from one body; Read instead requests a list record, whose callback sizes
 * the arrays and requests one entry record per slot. These requests carry addresses inside the
 * arrays, so FreeArrays withdraws them before it frees the memory.
 */
#include "god/god_value_alias_container.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "god/god_alias_entry.h"
#include "god/god_alias_list.h"
#include "god/god_body_stream.h"
#include "god/god_database.h"

#include <algorithm>

namespace {

constexpr std::size_t kSetPairSize = 12;  // sub-alias id, value

}  // namespace

int GodValueAliasContainer::Read(GodStream& stream, const GodRecordHeader& header) {
    GodRefEntry list;
    GodReadRefEntries(stream, header.BodyLength(), &list, 1);
    // The list type follows from the derived type: a container of type 27 asks for a list of type
    // 32 and entries of type 35.
    GodAssetRequest(list.id, ListType(), GodValueAliasListArrived, this, nullptr);
    return 1;
}

int GodValueAliasContainer::ReadSet(GodStream& stream, const GodRecordHeader& header) {
    GodBodyStream body(stream, header.BodyLength());
    std::uint32_t n = 0;
    if (!body.ReadU32(&n)) return 1;
    // Counts whole pairs only: 30 bytes left hold 2 pairs of 12.
    std::uint32_t fits = static_cast<std::uint32_t>(body.Remaining() / kSetPairSize);
    if (n > fits) {
        HostLog("god: sound alias set (%x,%x) announces %u sub-aliases, its body holds %u\n", id.first, id.second, n,
                fits);
        n = fits;
    }
    if (!AllocateArrays(static_cast<int>(n))) return 1;
    for (int i = 0; i < count; ++i) {
        // If a read fails, the remaining slots keep the empty id and value 0 set by
        // AllocateArrays.
        if (!body.ReadId(&ids[i]) || !body.ReadU32(&values[i])) break;
    }
    return 1;
}

void GodValueAliasContainer::Release() {
    FreeArrays();
    MemFreeRaw(rawList);
    rawList = nullptr;
}

GodSoundAlias* GodValueAliasContainer::LoadedSubAlias(int i) const {
    return ids && i >= 0 && i < count ? GodAsSoundAlias(GodAssetFind(ids[i])) : nullptr;
}

bool GodValueAliasContainer::AllocateArrays(int n) {
    FreeArrays();
    if (n <= 0) return false;
    ids = static_cast<GodID*>(MemAllocRaw(sizeof(GodID) * static_cast<std::size_t>(n)));
    values = static_cast<std::uint32_t*>(MemAllocRaw(sizeof(std::uint32_t) * static_cast<std::size_t>(n)));
    // One of the two allocations may have succeeded, so FreeArrays is called to give it back. The
    // count is still 0 here.
    if (!ids || !values) {
        HostLog("god: no memory for the %d sub-aliases of (%x,%x)\n", n, id.first, id.second);
        FreeArrays();
        return false;
    }
    std::fill(ids, ids + n, GodID{});
    std::fill(values, values + n, 0u);
    // Set last, so a count above 0 means that both arrays exist and are filled with defaults.
    count = n;
    return true;
}

void GodValueAliasContainer::FreeArrays() {
    // The entries still to come would fill the arrays.
    GodAssetDropRequestsInto(ids, sizeof(GodID) * static_cast<std::size_t>(count));
    // The count gives the size of the ranges to withdraw, so it must not be reset before this.
    GodAssetDropRequestsInto(values, sizeof(std::uint32_t) * static_cast<std::size_t>(count));
    MemFreeRaw(ids);
    MemFreeRaw(values);
    ids = nullptr;
    values = nullptr;
    count = 0;
}

int GodValueAliasListArrived(GodAsset* record, void* user1, void*) {
    GodAliasList* list = GodAsAliasList(record);
    auto* container = static_cast<GodValueAliasContainer*>(user1);
    // A second list for the same container is ignored.
    if (!list || !container || container->rawList || container->ids) return 0;
    int n = 0;
    GodRefEntry* entries = list->TakeEntries(&n);
    // The container now holds the entries, and Release frees them even if the arrays below cannot
    // be made.
    container->rawList = entries;
    if (!container->AllocateArrays(n)) return 0;
    for (int i = 0; i < n; ++i) {
        // The callback gets both addresses of slot i, so id and value stay paired whatever order
        // the entries arrive in.
        GodAssetRequest(entries[i].id, container->EntryType(), GodAliasEntryArrived, &container->ids[i],
                        &container->values[i]);
    }
    return 0;
}

/*
 * Sizes an array by the reference entries left in the stream and requests one value record per
 * slot. Each request carries the address of its slot, so the array is allocated before the first
 * one.
 */
#include "god/god_value_array.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "god/god_copy_callbacks.h"
#include "god/god_ref.h"
#include "god/god_ref_entry.h"
#include "god/god_value.h"

#include <algorithm>

int GodValueArray::Read(GodStream& stream, const GodRecordHeader&) {
    // A repeated read starts by freeing the former array.
    Release();
    std::size_t n = stream.Remaining() / kGodRefEntrySize;
    if (n == 0) return 1;
    values = static_cast<std::uint32_t*>(MemAllocArray(sizeof(std::uint32_t) * n));
    if (!values) {
        HostLog("god: no memory for the %zu values of (%x,%x)\n", n, id.first, id.second);
        return 1;
    }
    // Slots whose value has not arrived read as 0.
    std::fill(values, values + n, 0u);
    count = static_cast<std::int32_t>(n);
    GodRefEntry e;
    for (std::size_t i = 0; i < n && GodReadRefEntry(stream, &e); ++i) {
        GodRef::RequestConfigured(e.id, GodValue::kType, GodValueCopy, nullptr, &values[i]);
    }
    return 1;
}

void GodValueArray::Release() {
    MemFreeArray(values);
    values = nullptr;
    count = 0;
}

/*
 * Loads fixed-size entries of two keys and two values and finds one by binary search. Sort has to
 * run between Read and the lookup unless the file is already in key order.
 */
#include "world/animation/scene_map.h"

#include "core/heap_layer.h"
#include "core/host_log.h"

#include <algorithm>

namespace {

bool Less(const SceneMapEntry& a, const SceneMapEntry& b) {
    // The keys compare as signed numbers, so (-1, 9) comes before (0, 0).
    return a.key0 != b.key0 ? a.key0 < b.key0 : a.key1 < b.key1;
}

std::int16_t I16(const std::uint8_t* p) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8)); }

}  // namespace

void SceneMap::Read(GodStream& in) {
    Destroy();
    std::uint32_t n = 0;
    if (!in.ReadU32(&n) || n == 0) return;
    // Each entry takes 8 bytes in the stream, which bounds n before anything is allocated.
    if (n > in.Remaining() / 8) {
        HostLog("scene map: %u entries do not fit the record; none read\n", static_cast<unsigned>(n));
        return;
    }
    entries = static_cast<SceneMapEntry*>(MemAlloc(sizeof(SceneMapEntry) * n));
    if (!entries) return;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint8_t raw[8];
        if (!in.ReadExact(raw, sizeof raw)) break;
        entries[count++] = SceneMapEntry{I16(raw), I16(raw + 2), I16(raw + 4), I16(raw + 6)};
    }
}

void SceneMap::Sort() {
    // A stable sort keeps equal keys in file order, and the lookup finds the first of them.
    if (entries) std::stable_sort(entries, entries + count, Less);
}

void SceneMap::Destroy() {
    MemFree(entries);
    entries = nullptr;
    count = 0;
}

std::int16_t SceneMapLookup(const SceneMap* map, const SceneMapQuery& query, std::int16_t* second) {
    if (!map || !query.care0 || !query.care1) return -1;
    const SceneMapEntry probe{query.key0, query.key1, 0, 0};
    const SceneMapEntry* end = map->entries + map->count;
    const SceneMapEntry* found = std::lower_bound(static_cast<const SceneMapEntry*>(map->entries), end, probe, Less);
    if (found == end || found->key0 != query.key0 || found->key1 != query.key1) return -1;
    // Written only on a hit; after a miss the caller's variable keeps its old value.
    if (second) *second = found->value1;
    return found->value0;
}

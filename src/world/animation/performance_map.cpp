/*
 * Loads entries of a six-byte key with indexed value pairs, and resolves a query to one value. The
 * pairs of all entries share one array, in which each entry owns a run. A query that cares for
 * every byte is found by binary search, so Sort has to follow Read unless the file is already in
 * key order; if that gives -1, masked scans are tried. A query with an uncared byte gets one
 * masked scan.
 */
#include "world/animation/performance_map.h"

#include "core/heap_layer.h"
#include "core/host_log.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kEntryBytes = 6 + 4 * PerformanceMap::kPairs;

bool KeyLess(const PerformanceEntry& a, const PerformanceEntry& b) { return std::memcmp(a.key, b.key, 6) < 0; }

// k of the entry, or -1 when it names no pair; an entry without pair k
// moves on to another pair index as the game's tables expect.
std::int16_t Pick(const PerformanceMap& map, const PerformanceEntry& e, int k, int flag) {
    // A missing index from 1 to 15 drops by 4 down to 0, one from 25 up goes to 0, and the others
    // give -1. So 10 tries 6, 2 and 0 before giving up. The longest chain is 15, 11, 7, 3, 0, well
    // inside the guard.
    if (e.pairCount == 0) return -1;
    for (int guard = 0; guard < 64; ++guard) {
        for (std::uint32_t i = 0; i < e.pairCount; ++i) {
            const PerformancePair& p = map.pairs[e.firstPair + i];
            if (p.k == k) return flag ? p.b : p.a;
        }
        if (k >= 25)
            k = 0;
        else if (k >= 16 || k <= 0)
            return -1;
        else
            k = std::max(k - 4, 0);
    }
    return -1;
}

const PerformanceEntry* Exact(const PerformanceMap& map, const std::uint8_t* key) {
    PerformanceEntry probe;
    std::memcpy(probe.key, key, 6);
    const PerformanceEntry* end = map.entries + map.count;
    const PerformanceEntry* found = std::lower_bound(static_cast<const PerformanceEntry*>(map.entries), end, probe, KeyLess);
    return found != end && std::memcmp(found->key, key, 6) == 0 ? found : nullptr;
}

// The uncared key bytes of every entry count as 0; the first entry (in key
// order, as a stable sort of those keys would leave them) that then equals
// the query's key bytes as they stand.
std::int16_t Masked(const PerformanceMap& map, const std::uint8_t* query, const std::uint8_t* care, int k, int flag) {
    // Only the entry's key is masked, so the query must hold 0 in each uncared byte to match. The
    // first match decides, even when Pick then answers -1.
    for (std::uint32_t i = 0; i < map.count; ++i) {
        std::uint8_t masked[6];
        for (int j = 0; j < 6; ++j) masked[j] = care[j] ? map.entries[i].key[j] : 0;
        if (std::memcmp(masked, query, 6) == 0) return Pick(map, map.entries[i], k, flag);
    }
    return -1;
}

}  // namespace

void PerformanceMap::Read(GodStream& in) {
    Destroy();
    std::uint32_t n = 0;
    if (!in.ReadU32(&n)) return;
    if (n > in.Remaining() / kEntryBytes) {
        HostLog("performance map: %u entries do not fit the record; none read\n", static_cast<unsigned>(n));
        return;
    }
    if (n == 0) return;
    entries = static_cast<PerformanceEntry*>(MemAlloc(sizeof(PerformanceEntry) * n));
    // Room for every possible pair is taken up front, so the compacting writes below cannot run
    // past the end.
    pairs = static_cast<PerformancePair*>(MemAlloc(sizeof(PerformancePair) * n * kPairs));
    if (!entries || !pairs) {
        Destroy();
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint8_t raw[kEntryBytes];
        if (!in.ReadExact(raw, sizeof raw)) break;
        PerformanceEntry& e = entries[count++];
        e = PerformanceEntry{};
        std::memcpy(e.key, raw, 6);
        e.firstPair = pairCount;
        for (int k = 0; k < kPairs; ++k) {
            const std::uint8_t* p = raw + 6 + 4 * k;
            const auto a = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
            const auto b = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[2] | p[3] << 8));
            // Absence is judged by a alone, and b is dropped with it. A kept pair may still have b
            // = -1, which a lookup with the flag treats as no result.
            if (a == -1) continue;  // absent
            pairs[pairCount++] = PerformancePair{static_cast<std::uint8_t>(k), a, b};
            ++e.pairCount;
        }
    }
}

void PerformanceMap::Sort() {
    // Only entries move; firstPair travels with each one, so the pair array stays as it is.
    if (entries) std::stable_sort(entries, entries + count, KeyLess);
}

void PerformanceMap::Destroy() {
    MemFree(entries);
    MemFree(pairs);
    entries = nullptr;
    pairs = nullptr;
    count = pairCount = 0;
}

std::int16_t PerformanceMapLookup(const PerformanceMap* map, const std::uint8_t query[12], int k, int flag) {
    if (!map || !query || map->count == 0) return -1;
    const std::uint8_t* care = query + 6;
    if (std::find(care, care + 6, 0) != care + 6) return Masked(*map, query, care, k, flag);
    std::int16_t result = -1;
    if (const PerformanceEntry* e = Exact(*map, query)) result = Pick(*map, *e, k, flag);
    // Bit j stands for key byte j: 31 clears byte 5, 47 clears byte 4 and 15 clears both. The
    // first result other than -1 ends the search.
    for (int mask : {31, 47, 15}) {
        if (result != -1) break;
        std::uint8_t masks[6];
        for (int j = 0; j < 6; ++j) masks[j] = (mask >> j) & 1;
        result = Masked(*map, query, masks, k, flag);
    }
    return result;
}

/*
 * Loads byte patterns with four results each, and answers a query by scanning them in file order.
 * Read takes the entries first and the pattern bytes after them, then decides for each entry
 * whether its pattern can be used; the lookup checks that mark before it touches pattern bytes.
 * The two variant pickers stand apart from the map and turn damage and distance into a small level
 * with a random jitter.
 */
#include "world/animation/hit_death_map.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "platform/rw/rp_random.h"
#include "world/collision/hit_record.h"
#include "world/collision/explosion_record.h"
#include "world/entity/game_entity.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kFixedPattern = 6;
constexpr std::uint32_t kHeaderBytes = 12;

std::int16_t I16(const std::uint8_t* p) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8)); }

// Whether key byte j of the query may stand for the entry.
bool ByteMatches(const HitDeathMap& map, const HitDeathEntry& e, const std::uint8_t* query, int j) {
    const std::uint8_t key = query[j];
    const std::uint8_t* p = map.patterns + e.patternOffset;
    if (e.patternLength == kFixedPattern) return p[j] == key;
    // The groups before j are walked inside the pattern's own bytes.
    std::uint32_t at = 0;
    // Groups have no index, so group j is reached by stepping over the earlier ones. With bytes 2,
    // 5, 7, 1, 9 and j = 1, at goes from 0 to 3, where the count 1 allows only the value 9.
    for (int g = 0; g < j; ++g) {
        if (at >= e.patternLength) return false;
        at += 1u + p[at];
    }
    if (at >= e.patternLength) return false;
    const std::uint32_t count = p[at];
    // A group with no values matches no key, and a group running past the pattern's end is refused
    // before its values are read.
    if (count < 1 || at + 1 + count > e.patternLength) return false;
    for (std::uint32_t v = 0; v < count; ++v)
        if (p[at + 1 + v] == key) return true;
    return false;
}

bool EntryMatches(const HitDeathMap& map, const HitDeathEntry& e, const std::uint8_t* query, const std::uint8_t* care,
                  int type) {
    if (!e.valid) return false;
    for (int j = 0; j < 4; ++j)
        if (care[j] && !ByteMatches(map, e, query, j)) return false;
    const int last = type == 6 ? 4 : 5;
    return !care[last] || ByteMatches(map, e, query, last);
}

int Level(float damage, float distance) {
    // Each share is at most 1, so the sum truncates to 2 only when both reach their limits. Damage
    // 35 at distance 1250 gives 1.5, so 1, and the jitter makes it 0, 1 or 2.
    const float d = std::clamp(damage, 0.0f, 35.0f) / 35.0f + std::clamp(distance, 0.0f, 2500.0f) / 2500.0f;
    const int jitter = static_cast<int>(RpRandom() % 3) - 1;
    return std::clamp(static_cast<int>(d) + jitter, 0, 2);
}

}  // namespace

void HitDeathMap::Read(GodStream& in) {
    Destroy();
    std::uint32_t n = 0;
    if (!in.ReadU32(&n)) return;
    // Dividing the bytes left, rather than multiplying n, cannot overflow and bounds the
    // allocation by the stream.
    if (n > in.Remaining() / kHeaderBytes) {
        HostLog("hit/death map: %u entries do not fit the record; none read\n", static_cast<unsigned>(n));
        return;
    }
    entries = n ? static_cast<HitDeathEntry*>(MemAlloc(sizeof(HitDeathEntry) * n)) : nullptr;
    if (n && !entries) return;
    std::uint64_t offset = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint8_t raw[kHeaderBytes];
        if (!in.ReadExact(raw, sizeof raw)) break;
        HitDeathEntry& e = entries[count++];
        e = HitDeathEntry{};
        e.patternLength = static_cast<std::uint32_t>(raw[0] | raw[1] << 8 | raw[2] << 16 | raw[3] << 24);
        for (int r = 0; r < 4; ++r) e.results[r] = I16(raw + 4 + 2 * r);
        // The file stores no offsets: patterns lie back to back, so lengths 6 and 13 put the third
        // at 19. The 64-bit sum cannot wrap round to a plausible offset, and the capped value
        // fails the range check below.
        e.patternOffset = offset < 0xFFFFFFFFu ? static_cast<std::uint32_t>(offset) : 0xFFFFFFFFu;
        offset += e.patternLength;
    }
    std::uint32_t size = 0;
    if (!in.ReadU32(&size)) return;
    if (size > in.Remaining()) size = static_cast<std::uint32_t>(in.Remaining());
    patterns = size ? static_cast<std::uint8_t*>(MemAlloc(size)) : nullptr;
    // Returning here leaves patternSize at 0 and the entries still marked invalid, so none of them
    // can match.
    if (size && (!patterns || !in.ReadExact(patterns, size))) return;
    patternSize = size;
    // Patterns outside the data read, or fixed ones too short, never match.
    for (std::uint32_t i = 0; i < count; ++i) {
        HitDeathEntry& e = entries[i];
        e.valid = e.patternLength >= kFixedPattern &&
                  static_cast<std::uint64_t>(e.patternOffset) + e.patternLength <= patternSize;
        if (!e.valid) HostLog("hit/death map: entry %u has a pattern outside its data; it never matches\n", i);
    }
}

void HitDeathMap::Destroy() {
    MemFree(entries);
    MemFree(patterns);
    entries = nullptr;
    patterns = nullptr;
    count = patternSize = 0;
}

std::int16_t HitDeathMapLookup(const HitDeathMap* map, const std::uint8_t query[12], int type, int flag) {
    if (!map || !query || (type != 6 && type != 7)) return -1;
    std::uint8_t care[6];
    std::copy(query + 6, query + 12, care);
    for (int pass = 0; pass < 2; ++pass) {
        for (std::uint32_t i = 0; i < map->count; ++i) {
            const HitDeathEntry& e = map->entries[i];
            if (!EntryMatches(*map, e, query, care, type)) continue;
            // Type 7 with the flag set gives 1 + 2, so results[3].
            return e.results[(type == 6 ? 0 : 1) + (flag ? 2 : 0)];
        }
        // The second pass runs only after the whole map has failed, so a full match late in the
        // file beats an earlier one that differs in byte 0.
        care[0] = 0;
    }
    return -1;
}

int HitDeathPickVariant(const HitRecord* hit, float distance) {
    if (!hit) return 0;
    // Group 4 gives 3, a level the damage formula cannot reach, and draws no random number.
    if (hit->shooter && hit->shooter->GetWeaponGroup() == 4) return 3;
    return Level(hit->damage, distance);
}

int HitDeathPickExplosionVariant(const ExplosionRecord* hit, float distance) {
    return hit ? Level(hit->damage, distance) : 0;
}

/*
 * Loads three lists of entries, their sub-entries and their variable-length records into flat
 * arrays linked by index, then picks records by random percent. Read builds the arrays in vectors
 * and copies them to the heap at the end, so a failure there leaves an empty map. The lists lie
 * one after another in entries, and counts marks where each begins. A lookup finds a sub-entry
 * first and then draws from it; the result points into words, so it lasts only until the next Read
 * or Destroy.
 */
#include "world/animation/transition_map.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "platform/rw/rp_random.h"

#include <cstring>
#include <vector>

namespace {

// Failure is sticky: after one failed read, later ones leave the stream alone and return 0. The
// loops in Read therefore test ok before they use or keep a value.
struct Reader {
    GodStream& in;
    bool ok = true;
    std::uint16_t U16() {
        std::uint8_t b[2] = {};
        ok = ok && in.ReadExact(b, 2);
        return static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }
    std::uint32_t U32() {
        std::uint32_t v = 0;
        ok = ok && in.ReadU32(&v);
        return ok ? v : 0;
    }
};

// Null means either an empty vector or a failed allocation, so the caller must check the vector to
// tell them apart.
template <typename T>
T* Keep(const std::vector<T>& v) {
    if (v.empty()) return nullptr;
    auto* out = static_cast<T*>(MemAlloc(sizeof(T) * v.size()));
    if (out) std::memcpy(static_cast<void*>(out), v.data(), sizeof(T) * v.size());
    return out;
}

}  // namespace

void TransitionMap::Read(GodStream& in) {
    Destroy();
    Reader r{in};
    for (std::uint32_t& c : counts) c = r.U32();
    declaredSize = r.U32();
    if (!r.ok) {
        counts[0] = counts[1] = counts[2] = 0;
        return;
    }
    std::vector<TransitionEntry> list;
    std::vector<TransitionSubEntry> sub;
    std::vector<std::uint32_t> rec, word;
    std::uint32_t read[3] = {};
    // Every entry, sub-entry and record takes bytes, so the counts are bounded
    // by the stream; a list cut short keeps what was whole.
    for (int l = 0; l < 3 && r.ok; ++l) {
        // A count may be far larger than the stream can hold; the first failed read ends the loop,
        // not the count.
        for (std::uint32_t e = 0; e < counts[l] && r.ok; ++e) {
            TransitionEntry entry;
            if (l == 0) {
                entry.key = static_cast<std::uint16_t>(r.U16());
                entry.subCount = r.U16();
            } else if (l == 1) {
                entry.key = r.U32();
                entry.subCount = r.U16();
                // These two bytes are dropped, but must be consumed so that the sub-entries start
                // at the right place.
                r.U16();
            } else {
                std::uint8_t bytes[2] = {};
                r.ok = r.ok && in.ReadExact(bytes, 2);
                // Bytes 0x12 and 0x34 give the key 0x3412, the same layout SubEntryC builds from a
                // and b.
                entry.key = static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8);
                entry.subCount = r.U16();
            }
            entry.firstSub = static_cast<std::uint32_t>(sub.size());
            std::uint16_t subsRead = 0;
            for (std::uint16_t s = 0; s < entry.subCount && r.ok; ++s) {
                TransitionSubEntry se;
                for (std::int16_t& k : se.k) k = static_cast<std::int16_t>(r.U16());
                const auto declared = static_cast<std::int16_t>(r.U16());
                se.firstRecord = static_cast<std::uint32_t>(rec.size());
                // A negative count is taken as no records.
                const int recordsWanted = declared > 0 ? declared : 0;
                for (int c = 0; c < recordsWanted && r.ok; ++c) {
                    const std::uint32_t head = r.U32();
                    if (!r.ok) break;
                    // A head of 0x00320002 has two further words and, from byte 2, a percent of
                    // 50.
                    const std::uint32_t further = head & 0xFF;
                    const std::size_t first = word.size();
                    word.push_back(head);
                    for (std::uint32_t w = 0; w < further && r.ok; ++w) word.push_back(r.U32());
                    if (!r.ok) {
                        // Takes back the words of the unfinished record, so that words holds whole
                        // records only.
                        word.resize(first);
                        break;
                    }
                    rec.push_back(static_cast<std::uint32_t>(first));
                    ++se.recordCount;
                }
                if (!r.ok) break;
                sub.push_back(se);
                ++subsRead;
            }
            // The unfinished entry is dropped. Whole sub-entries and records already stored for it
            // stay in the arrays, but no kept entry refers to them.
            if (!r.ok) break;
            entry.subCount = subsRead;
            list.push_back(entry);
            ++read[l];
        }
    }
    if (!r.ok) HostLog("transition map: the record is cut short; what was whole is kept\n");
    // The lookups use counts as offsets into entries, so they must hold what was kept, not what
    // the file declared.
    for (int l = 0; l < 3; ++l) counts[l] = read[l];
    entries = Keep(list);
    subs = Keep(sub);
    records = Keep(rec);
    words = Keep(word);
    // The arrays index one another, so if one cannot be allocated the whole map is dropped.
    if ((!list.empty() && !entries) || (!sub.empty() && !subs) || (!rec.empty() && !records) ||
        (!word.empty() && !words)) {
        Destroy();
        return;
    }
    subCount = static_cast<std::uint32_t>(sub.size());
    recordCount = static_cast<std::uint32_t>(rec.size());
    wordCount = static_cast<std::uint32_t>(word.size());
}

void TransitionMap::Destroy() {
    MemFree(entries);
    MemFree(subs);
    MemFree(records);
    MemFree(words);
    entries = nullptr;
    subs = nullptr;
    records = nullptr;
    words = nullptr;
    counts[0] = counts[1] = counts[2] = 0;
    subCount = recordCount = wordCount = 0;
}

const TransitionSubEntry* TransitionMap::SubEntryA(std::int16_t key, std::int16_t key2) const {
    for (std::uint32_t e = 0; e < counts[0]; ++e) {
        const TransitionEntry& entry = entries[e];
        // The key was stored zero-extended; narrowing it lets a stored 0xFFFE match -2.
        if (static_cast<std::int16_t>(entry.key) != key) continue;
        for (std::uint32_t s = 0; s < entry.subCount; ++s) {
            const TransitionSubEntry& se = subs[entry.firstSub + s];
            if (se.k[0] == key2 || se.k[1] == key2 || se.k[2] == key2) return &se;
        }
        // The first entry with the key decides; a later one with the same key is not tried.
        return nullptr;
    }
    return nullptr;
}

const TransitionSubEntry* TransitionMap::SubEntryB(std::uint32_t key, std::int16_t key2) const {
    // List B begins where A ends, and its keys are compared in all 32 bits.
    for (std::uint32_t e = counts[0]; e < counts[0] + counts[1]; ++e) {
        const TransitionEntry& entry = entries[e];
        if (entry.key != key) continue;
        for (std::uint32_t s = 0; s < entry.subCount; ++s) {
            const TransitionSubEntry& se = subs[entry.firstSub + s];
            if (se.k[0] == key2 || se.k[1] == key2 || se.k[2] == key2) return &se;
        }
        return nullptr;
    }
    return nullptr;
}

const TransitionSubEntry* TransitionMap::SubEntryC(int a, int b, int c) const {
    const std::uint32_t first = counts[0] + counts[1], end = first + counts[2];
    const std::uint32_t key = static_cast<std::uint32_t>((a & 0xFF) | (b & 0xFF) << 8);
    const TransitionEntry* found = nullptr;
    // The full key is sought through the whole list before the low byte alone is accepted, so an
    // exact entry wins even behind a looser one. Once an entry is chosen, a missing c gives null
    // without trying another.
    for (std::uint32_t e = first; e < end && !found; ++e)
        if (entries[e].key == key) found = &entries[e];
    for (std::uint32_t e = first; e < end && !found; ++e)
        if ((entries[e].key & 0xFF) == static_cast<std::uint32_t>(a & 0xFF)) found = &entries[e];
    if (!found) return nullptr;
    for (std::uint32_t s = 0; s < found->subCount; ++s) {
        const TransitionSubEntry& se = subs[found->firstSub + s];
        if ((se.k[0] & 0xFF) == (c & 0xFF)) return &se;
    }
    return nullptr;
}

const std::uint32_t* TransitionMap::Draw(const TransitionSubEntry* sub, std::uint32_t threshold) const {
    if (!sub) return nullptr;
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < sub->recordCount; ++i) {
        const std::uint32_t* record = words + records[sub->firstRecord + i];
        // With percents 30 and 50, thresholds 1 to 30 take the first record, 31 to 80 the second,
        // and 81 to 100 none. A record of 0 percent is never chosen while the threshold is at
        // least 1.
        sum += (record[0] >> 16) & 0xFF;
        if (sum >= threshold) return record;
    }
    return nullptr;
}

const std::uint32_t* TransitionMap::FindA(std::int16_t key, std::int16_t key2) const {
    const TransitionSubEntry* sub = SubEntryA(key, key2);
    // The threshold runs from 1 to 100. A random number is drawn only once a sub-entry is found,
    // so a miss does not advance the generator.
    return sub ? Draw(sub, RpRandom() % 100 + 1) : nullptr;
}

const std::uint32_t* TransitionMap::FindB(std::uint32_t key, std::int16_t key2) const {
    const TransitionSubEntry* sub = SubEntryB(key, key2);
    return sub ? Draw(sub, RpRandom() % 100 + 1) : nullptr;
}

const std::uint32_t* TransitionMapChoose(const TransitionMap* map, int a, int b, int c) {
    const TransitionSubEntry* sub = map ? map->SubEntryC(a, b, c) : nullptr;
    return sub ? map->Draw(sub, RpRandom() % 100 + 1) : nullptr;
}

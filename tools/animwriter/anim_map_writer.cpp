/*
 * Packs lists of map entry descriptions into flat byte arrays, low byte first. Each map writer
 * puts its entry count or counts first and then appends the entries in the order given, without
 * sorting or merging them. The transition writer must also state a total size ahead of its
 * entries, so it measures the descriptions with WordsOf before PutSubs writes them.
 */
#include "animwriter/anim_map_writer.h"

namespace animwriter {

namespace {

void Put16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Counts 32-bit words, not bytes. A sub with two records, one of one word and one of none, gives 2
// + 2 for the header and pointers and 2 + 1 for the records, so 7. PutSubs writes only 5 of them,
// as the pointers take no room in the output.
std::uint32_t WordsOf(const std::vector<TransitionSubDesc>& subs) {
    std::uint32_t n = 0;
    for (const TransitionSubDesc& s : subs) {
        n += 2 + static_cast<std::uint32_t>(s.records.size());  // header (8 bytes) and a pointer per record
        for (const TransitionRecordDesc& r : s.records) n += 1 + static_cast<std::uint32_t>(r.words.size());
    }
    return n;
}

void PutSubs(Bytes& out, const std::vector<TransitionSubDesc>& subs) {
    for (const TransitionSubDesc& s : subs) {
        Put16(out, static_cast<std::uint16_t>(s.k0));
        Put16(out, static_cast<std::uint16_t>(s.k1));
        Put16(out, static_cast<std::uint16_t>(s.k2));
        Put16(out, static_cast<std::uint16_t>(s.records.size()));
        for (const TransitionRecordDesc& r : s.records) {
            // The word count goes in the low byte and the percent in bits 16 to 23: 30 percent
            // with one word gives 0x001E0001.
            Put32(out, static_cast<std::uint32_t>(r.words.size() & 0xFF) | static_cast<std::uint32_t>(r.percent) << 16);
            for (std::uint32_t w : r.words) Put32(out, w);
        }
    }
}

}  // namespace

std::vector<std::uint8_t> HitDeathGroups(const std::array<std::vector<std::uint8_t>, 6>& groups) {
    std::vector<std::uint8_t> out;
    for (const auto& g : groups) {
        // An empty group still gets its count byte of 0, which keeps the later groups in their
        // places.
        out.push_back(static_cast<std::uint8_t>(g.size()));
        out.insert(out.end(), g.begin(), g.end());
    }
    return out;
}

Bytes WriteHitDeathMap(const std::vector<HitDeathEntryDesc>& entries) {
    Bytes out;
    Put32(out, static_cast<std::uint32_t>(entries.size()));
    std::uint32_t data = 0;
    for (const HitDeathEntryDesc& e : entries) {
        // The override changes this word alone; the total below and the pattern bytes still go by
        // the real size.
        Put32(out, e.patternLength.value_or(static_cast<std::uint32_t>(e.pattern.size())));
        for (std::int16_t r : e.results) Put16(out, static_cast<std::uint16_t>(r));
        data += static_cast<std::uint32_t>(e.pattern.size());
    }
    Put32(out, data);
    // The patterns carry no offsets, so they must follow in the order of the entries above.
    for (const HitDeathEntryDesc& e : entries) out.insert(out.end(), e.pattern.begin(), e.pattern.end());
    return out;
}

Bytes WritePerformanceMap(const std::vector<PerformanceEntryDesc>& entries) {
    Bytes out;
    Put32(out, static_cast<std::uint32_t>(entries.size()));
    for (const PerformanceEntryDesc& e : entries) {
        out.insert(out.end(), e.key.begin(), e.key.end());
        std::int16_t pairs[35][2];
        for (auto& p : pairs) p[0] = p[1] = -1;
        for (const auto& [k, ab] : e.pairs) {
            // Keeps the writes inside the 35 slots. An index given twice keeps its last pair.
            if (k < 0 || k >= 35) continue;
            pairs[k][0] = ab[0];
            pairs[k][1] = ab[1];
        }
        // All 35 pairs are written, so an entry takes 6 + 35 × 4 = 146 bytes however few pairs are
        // given.
        for (const auto& p : pairs) {
            Put16(out, static_cast<std::uint16_t>(p[0]));
            Put16(out, static_cast<std::uint16_t>(p[1]));
        }
    }
    return out;
}

Bytes WriteSceneMap(const std::vector<SceneEntryDesc>& entries) {
    Bytes out;
    Put32(out, static_cast<std::uint32_t>(entries.size()));
    for (const SceneEntryDesc& e : entries) {
        Put16(out, static_cast<std::uint16_t>(e.key0));
        Put16(out, static_cast<std::uint16_t>(e.key1));
        Put16(out, static_cast<std::uint16_t>(e.value0));
        Put16(out, static_cast<std::uint16_t>(e.value1));
    }
    return out;
}

Bytes WriteTransitionMap(const std::vector<TransitionEntryDesc>& a, const std::vector<TransitionEntryDesc>& b,
                         const std::vector<TransitionEntryDesc>& c) {
    Bytes out;
    Put32(out, static_cast<std::uint32_t>(a.size()));
    Put32(out, static_cast<std::uint32_t>(b.size()));
    Put32(out, static_cast<std::uint32_t>(c.size()));
    // The size the console's map took in memory, pointers included.
    std::uint32_t words = 0;
    // One entry in each list, each with one 7-word sub, makes 3 × (2 + 7) = 27 words, written as
    // 108 bytes.
    for (const auto* list : {&a, &b, &c})
        for (const TransitionEntryDesc& e : *list) words += 2 + WordsOf(e.subs);
    Put32(out, words * 4);
    for (const TransitionEntryDesc& e : a) {
        Put16(out, static_cast<std::uint16_t>(e.key));
        Put16(out, static_cast<std::uint16_t>(e.subs.size()));
        PutSubs(out, e.subs);
    }
    for (const TransitionEntryDesc& e : b) {
        Put32(out, e.key);
        Put16(out, static_cast<std::uint16_t>(e.subs.size()));
        // Fills the entry's head up to 8 bytes, as the key takes 4 here and 2 in the other lists.
        Put16(out, 0);
        PutSubs(out, e.subs);
    }
    for (const TransitionEntryDesc& e : c) {
        out.push_back(static_cast<std::uint8_t>(e.key));
        out.push_back(static_cast<std::uint8_t>(e.key >> 8));
        Put16(out, static_cast<std::uint16_t>(e.subs.size()));
        PutSubs(out, e.subs);
    }
    return out;
}

}  // namespace animwriter

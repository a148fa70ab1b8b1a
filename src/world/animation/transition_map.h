#pragma once
// The transition map: three lists of entries (A by a 16-bit key, B by a
// 32-bit key, C by two key bytes), each entry with sub-entries {k0, k1, k2}
// that hold records drawn by percent. A record is a word (byte 0 the number
// of further words, byte 2 its percent) and those further words.
//
// The stream gives the record words only; the map is held in arrays of our
// own, sized from what was read (the size word of the stream is kept but
// not used).

#include "god/god_stream.h"

#include <cstdint>

struct TransitionSubEntry {
    std::int16_t k[3] = {};
    std::uint16_t recordCount = 0;
    std::uint32_t firstRecord = 0;
};

struct TransitionEntry {
    std::uint32_t key = 0;  // A: the 16-bit key; B: 32 bits; C: low byte first, high byte second
    std::uint16_t subCount = 0;
    std::uint32_t firstSub = 0;
};

class TransitionMap {
public:
    void Read(GodStream& stream);
    void Destroy();

    // The first entry of list A with the key, then its first sub-entry with
    // key2 among k0 to k2; a record drawn from it, or none.
    const std::uint32_t* FindA(std::int16_t key, std::int16_t key2) const;
    const std::uint32_t* FindB(std::uint32_t key, std::int16_t key2) const;
    // The sub-entry FindA, FindB or Choose would draw from (tests).
    const TransitionSubEntry* SubEntryA(std::int16_t key, std::int16_t key2) const;
    const TransitionSubEntry* SubEntryB(std::uint32_t key, std::int16_t key2) const;
    const TransitionSubEntry* SubEntryC(int a, int b, int c) const;
    // The first record at which the running sum of percents reaches the
    // threshold (1 to 100); none when they sum below it.
    const std::uint32_t* Draw(const TransitionSubEntry* sub, std::uint32_t threshold) const;

    std::uint32_t counts[3] = {};
    std::uint32_t declaredSize = 0;
    TransitionEntry* entries = nullptr;  // A, then B, then C
    std::uint32_t subCount = 0;
    TransitionSubEntry* subs = nullptr;
    std::uint32_t recordCount = 0;
    std::uint32_t* records = nullptr;  // index of each record's first word
    std::uint32_t wordCount = 0;
    std::uint32_t* words = nullptr;
};

// The list C entry with key a | b << 8, or failing that the first whose low
// byte is a; its first sub-entry whose k0 has c as its low byte; a record
// drawn from it with a random threshold, or none.
const std::uint32_t* TransitionMapChoose(const TransitionMap* map, int a, int b, int c);

#pragma once
// The performance map: entries of a 6-byte key and up to 35 pairs {a, b}
// by pair index, sorted by key; a 12-byte query (six key bytes, six care
// bytes) and a pair index choose a result.

#include "god/god_stream.h"

#include <cstdint>

struct PerformancePair {
    std::uint8_t k = 0;
    std::int16_t a = 0;
    std::int16_t b = 0;
};

struct PerformanceEntry {
    std::uint8_t key[6] = {};
    std::uint16_t pairCount = 0;
    std::uint32_t firstPair = 0;
};

class PerformanceMap {
public:
    static constexpr int kPairs = 35;

    void Read(GodStream& stream);
    // By key, byte by byte; entries of equal keys keep their file order.
    void Sort();
    void Destroy();

    std::uint32_t count = 0;
    PerformanceEntry* entries = nullptr;
    std::uint32_t pairCount = 0;
    PerformancePair* pairs = nullptr;
};

// The a (or with flag the b) of pair k of the entry the query finds; -1 for none.
std::int16_t PerformanceMapLookup(const PerformanceMap* map, const std::uint8_t query[12], int k, int flag);

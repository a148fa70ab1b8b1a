#pragma once
// Entity classes and the pools their records come from. A class keeps its
// console size as a number: it picks the pool. Its host object may be
// larger, so each pool's records are as wide as the larger of the pool's
// console record size and the largest host object that can land in it.
// Every entity class registers both sizes from a static initialiser; the
// level start checks that each registered class has a pool and fits it,
// and stops the program with a message when one does not.

#include <cstddef>

constexpr int kEntityPoolCount = 9;
constexpr int kEntityPoolRecordSizes[kEntityPoolCount] = {976, 1040, 1152, 1488, 1920, 2464, 8768, 8928, 10672};
constexpr int kEntityPoolDefaultCounts[kEntityPoolCount] = {32, 25, 10, 5, 0, 0, 32, 1, 0};

// The pools an entity of `size` console bytes may use, first to last:
// pool 0 serves only 976-byte entities; the ordinary range ends at pool 5,
// and runs on to pool 8 for entities of 8656 bytes or more and for those
// that no pool of the ordinary range has records large enough for.
struct EntityPoolRange {
    int first;
    int last;
};
EntityPoolRange EntityPoolRangeFor(int size);

class EntityClassSizeRegistrar {
public:
    EntityClassSizeRegistrar(const char* name, int consoleSize, std::size_t hostSize);
};

// The record stride of pool `index`, 16-byte aligned.
int EntityPoolStride(int index);
// Stops the program with a message when a registered class fits no pool
// or a pool that it may use is too narrow for it.
void CheckEntityClassSizes();

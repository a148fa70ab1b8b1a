#pragma once
// The eight records that animated background entities fill while they
// topple over, cleared at level start, restart and game end.

#include <cstdint>

struct ToppleRecord {
    std::uint8_t inUse;
    std::uint8_t one;  // always 1 once cleared
    std::int16_t index;  // 0-7; -1 before the first level
    std::uint32_t words[11];
};
static_assert(sizeof(ToppleRecord) == 48, "topple records are 48 bytes");

constexpr int kToppleRecordCount = 8;

ToppleRecord* ToppleRecords();
void ToppleRecordsClear();
// The first of the `count` records that is not in use, marked in use; none
// when all are.
ToppleRecord* ToppleRecordAcquire(ToppleRecord* records, int count);

/*
 * Lends out slots of one fixed table: ToppleRecords gives its start, ToppleRecordAcquire marks the
 * first free slot, and ToppleRecordsClear frees them all at once.
 */
#include "world/entity/topple_records.h"

namespace {

// The fixed table of topple records shared by every toppling entity.
ToppleRecord g_records[kToppleRecordCount] = {
    {0, 1, -1, {}}, {0, 1, -1, {}}, {0, 1, -1, {}}, {0, 1, -1, {}},
    {0, 1, -1, {}}, {0, 1, -1, {}}, {0, 1, -1, {}}, {0, 1, -1, {}},
};

}  // namespace

ToppleRecord* ToppleRecords() { return g_records; }

void ToppleRecordsClear() {
    // Rewrites the whole record, words included, so a pointer kept from before the clear now sees
    // an unused record.
    for (int i = 0; i < kToppleRecordCount; ++i) g_records[i] = ToppleRecord{0, 1, static_cast<std::int16_t>(i), {}};
}

ToppleRecord* ToppleRecordAcquire(ToppleRecord* records, int count) {
    if (!records) return nullptr;
    for (int i = 0; i < count; ++i) {
        if (records[i].inUse == 0) {
            // Only the mark changes; the words keep whatever they held.
            records[i].inUse = 1;
            return &records[i];
        }
    }
    return nullptr;
}

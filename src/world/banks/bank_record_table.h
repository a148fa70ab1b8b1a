#pragma once
// A bank's table of the records it made: the models and their texture
// dictionaries and DFF clumps (and a model record made under an id other
// than its model's kind-6 entry), so that the whole bank can be released.

#include "god/god_id.h"

#include <cstdint>

struct BankRecordEntry {
    GodID id;  // (0, 0): free
    std::uint32_t type = 0;
};

class BankRecordTable {
public:
    BankRecordTable(BankRecordEntry* entries, int capacity) : m_entries(entries), m_capacity(capacity) {}

    // The first free entry, or -1.
    int FindFree() const;
    int FreeCount() const;
    // Writes the first free entry; false when there is none, or for the id
    // (0, 0), which no entry can hold.
    bool Add(GodID id, std::uint32_t type);
    void Clear();
    // Releases the records by type, DFF clumps, then texture dictionaries
    // (destroying their engine dictionaries), then models, then model
    // records noted apart from their model, clearing each
    // entry; destroyEntities first destroys the entities that use each one.
    // Answers how many records went.
    int ReleaseAll(bool destroyEntities);

    int Capacity() const { return m_capacity; }
    const BankRecordEntry& At(int i) const { return m_entries[i]; }

private:
    BankRecordEntry* m_entries;
    int m_capacity;
};

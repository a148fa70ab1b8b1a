#pragma once
// A map from NUL-terminated strings to values, kept sorted by key so that
// lookups are a binary search. Keys are not copied: they must outlive the map.

#include "core/heap_object.h"

#include <cstdint>

class cSortedStringMap : public cHeapObject {
public:
    struct Entry {
        const char* key;
        const void* value;
    };

    // The capacity is fixed here; the entry array comes from the heap layer.
    cSortedStringMap(std::uint32_t capacity, bool caseSensitive);
    ~cSortedStringMap();
    cSortedStringMap(const cSortedStringMap&) = delete;
    cSortedStringMap& operator=(const cSortedStringMap&) = delete;

    // Ignored when the key is present or the map is full; false then.
    bool Insert(const char* key, const void* value);
    const void* Find(const char* key);
    const Entry* FindEntry(const char* key);
    int Compare(const char* a, const char* b);
    // Sorts every entry from the index on into place; resets the counters.
    void SortFrom(std::uint32_t start);
    void Clear() { m_count = 0; }

    std::uint32_t Count() const { return m_count; }
    std::uint32_t Capacity() const { return m_capacity; }
    const Entry& At(std::uint32_t i) const { return m_entries[i]; }
    std::uint32_t Lookups() const { return m_lookups; }
    std::uint32_t Comparisons() const { return m_comparisons; }

private:
    void SiftDown(std::uint32_t index);

    Entry* m_entries;
    std::uint32_t m_count = 0;
    std::uint32_t m_capacity;
    bool m_caseSensitive;
    std::uint32_t m_lookups = 0;
    std::uint32_t m_comparisons = 0;
};

/*
 * Keeps an array of key and value pointers in key order, so that a lookup can halve its range.
 * Insertion first searches for a duplicate, then appends and moves the new entry forward into
 * place. Searching and sorting share one comparison, which fixes the case rule and counts its
 * calls.
 */
#include "core/sorted_string_map.h"

#include "core/heap_layer.h"

#include <cstring>
#include <strings.h>

// A capacity of 0 still allocates one entry; a failed allocation sets the capacity to 0, so Insert
// refuses everything.
cSortedStringMap::cSortedStringMap(std::uint32_t capacity, bool caseSensitive)
    : m_entries(static_cast<Entry*>(MemAlloc(sizeof(Entry) * (capacity ? capacity : 1)))),
      m_capacity(m_entries ? capacity : 0),
      m_caseSensitive(caseSensitive) {}

cSortedStringMap::~cSortedStringMap() { MemFree(m_entries); }

int cSortedStringMap::Compare(const char* a, const char* b) {
    ++m_comparisons;
    if (a == b) return 0;
    return m_caseSensitive ? std::strcmp(a, b) : strcasecmp(a, b);
}

// Entries before the index must already be sorted.
void cSortedStringMap::SiftDown(std::uint32_t index) {
    while (index > 0 && Compare(m_entries[index - 1].key, m_entries[index].key) > 0) {
        Entry t = m_entries[index - 1];
        m_entries[index - 1] = m_entries[index];
        m_entries[index] = t;
        --index;
    }
}

bool cSortedStringMap::Insert(const char* key, const void* value) {
    if (!key || m_count >= m_capacity || FindEntry(key)) return false;
    m_entries[m_count] = Entry{key, value};
    SiftDown(m_count);
    ++m_count;
    return true;
}

void cSortedStringMap::SortFrom(std::uint32_t start) {
    for (std::uint32_t i = start; i < m_count; ++i) SiftDown(i);
    m_lookups = 0;
    m_comparisons = 0;
}

const cSortedStringMap::Entry* cSortedStringMap::FindEntry(const char* key) {
    ++m_lookups;
    if (!key || m_count == 0) return nullptr;
    std::uint32_t lo = 0;
    std::uint32_t hi = m_count - 1;
    // Stops at two candidates or fewer, which the scan below compares directly: with five entries,
    // a key after entry 2 leaves 2 to 4, then 3 decides.
    while (hi - lo > 1) {
        std::uint32_t mid = lo + (hi - lo) / 2;
        int c = Compare(key, m_entries[mid].key);
        if (c == 0) return &m_entries[mid];
        if (c < 0) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    for (std::uint32_t i = lo; i <= hi; ++i) {
        if (Compare(key, m_entries[i].key) == 0) return &m_entries[i];
    }
    return nullptr;
}

const void* cSortedStringMap::Find(const char* key) {
    const Entry* e = FindEntry(key);
    return e ? e->value : nullptr;
}

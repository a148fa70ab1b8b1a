#pragma once
// One localised text table: a file of keys and their 16-bit texts, read
// into one buffer and looked up in place through a sorted map.
//
// File (little-endian): u32 total size (header included), u32 count, the
// count keys as NUL-terminated bytes, a pad byte to an even file offset,
// then the count texts as NUL-terminated 16-bit units, in key order.

#include "core/heap_object.h"

#include <cstdint>

class cSortedStringMap;

class LocTable : public cHeapObject {
public:
    LocTable(std::uint32_t bufferBytes, std::uint32_t keyCapacity);
    ~LocTable();
    LocTable(const LocTable&) = delete;
    LocTable& operator=(const LocTable&) = delete;

    // Reads "LOC\" name ".loc". False only when the file cannot be opened;
    // a malformed file leaves the table empty or keeps the entries before
    // the first broken one.
    bool Load(const char* name);
    const std::uint16_t* Find(const char* key);
    std::uint32_t Count() const;
    std::uint32_t BufferBytes() const { return m_bufferBytes; }
    std::uint32_t KeyCapacity() const { return m_keyCapacity; }

private:
    void Index(const char* name, std::uint32_t count, std::uint32_t bytes);

    unsigned char* m_buffer;
    std::uint32_t m_bufferBytes;
    std::uint32_t m_keyCapacity;
    cSortedStringMap* m_map;
};

/*
 * Reads a text file into one fixed buffer and serves look-ups from a sorted map whose values point
 * into that buffer. Load checks the header against the table's limits, reads the rest in one go
 * and lets Index pair keys with texts. Each Load reuses the buffer, so a text from Find holds only
 * until the next Load or the table's end.
 */
#include "core/loc_table.h"

#include "core/file_in.h"
#include "core/heap_layer.h"
#include "core/host_log.h"
#include "core/sorted_string_map.h"

#include <bit>
#include <cstring>
#include <new>
#include <string>

static_assert(std::endian::native == std::endian::little, "texts are read in place as little-endian units");

namespace {
constexpr std::uint32_t kHeaderBytes = 8;
}

// A failed buffer allocation is recorded as a size of 0, so Load's size test then refuses every
// file. A failed map stays null, which the methods check for.
LocTable::LocTable(std::uint32_t bufferBytes, std::uint32_t keyCapacity)
    : m_buffer(static_cast<unsigned char*>(MemAlloc(bufferBytes))),
      m_bufferBytes(m_buffer ? bufferBytes : 0),
      m_keyCapacity(keyCapacity),
      m_map(new (std::nothrow) cSortedStringMap(keyCapacity, true)) {}

LocTable::~LocTable() {
    delete m_map;
    MemFree(m_buffer);
}

std::uint32_t LocTable::Count() const { return m_map ? m_map->Count() : 0; }

const std::uint16_t* LocTable::Find(const char* key) {
    return m_map ? static_cast<const std::uint16_t*>(m_map->Find(key)) : nullptr;
}

bool LocTable::Load(const char* name) {
    // Cleared before the file is opened, so a failed open leaves no entries pointing at old texts.
    if (m_map) m_map->Clear();
    std::string path = std::string("LOC\\") + (name ? name : "") + ".loc";
    cFileIn* in = nullptr;
    cFileIn::Open(path.c_str(), in);
    if (!in) return false;
    std::uint32_t total = 0;
    std::uint32_t count = 0;
    if (!in->ReadU32(total) || !in->ReadU32(count)) {
        HostLog("loc: %s: header cannot be read\n", path.c_str());
    } else if (total < kHeaderBytes || total >= m_bufferBytes) {
        HostLog("loc: %s: size %u does not fit the table's %u bytes\n", path.c_str(), total, m_bufferBytes);
    } else if (count >= m_keyCapacity) {
        // Both limits are exclusive: a table for 6 keys takes files of up to 5.
        HostLog("loc: %s: %u keys exceed the table's %u\n", path.c_str(), count, m_keyCapacity);
    } else if (!in->ReadBytes(m_buffer, total - kHeaderBytes)) {
        HostLog("loc: %s: shorter than its size %u\n", path.c_str(), total);
    } else if (m_map) {
        Index(path.c_str(), count, total - kHeaderBytes);
    }
    delete in;
    return true;
}

// Pairs key i with text i, reading only inside the bytes read.
void LocTable::Index(const char* path, std::uint32_t count, std::uint32_t bytes) {
    const unsigned char* end = m_buffer + bytes;
    const unsigned char* p = m_buffer;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto* nul = static_cast<const unsigned char*>(std::memchr(p, 0, static_cast<std::size_t>(end - p)));
        if (!nul) {
            HostLog("loc: %s: key %u is not terminated; no texts can be found\n", path, i);
            return;
        }
        p = nul + 1;
    }
    // The texts start at an even offset of the file; the header is 8 bytes.
    std::size_t textOffset = static_cast<std::size_t>(p - m_buffer);
    // An odd key block is followed by one pad byte: keys "AB" and "C" take 5 bytes, so the texts
    // start at 6.
    textOffset += textOffset & 1;
    const unsigned char* key = m_buffer;
    const unsigned char* text = m_buffer + textOffset;
    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned char* t = text;
        while (t + 1 < end && (t[0] | t[1]) != 0) t += 2;
        if (t + 1 >= end) {
            HostLog("loc: %s: text %u is not terminated; the table ends before it\n", path, i);
            return;
        }
        // Only the text's address is passed, with no copy made here, so the buffer must outlive
        // the entry.
        m_map->Insert(reinterpret_cast<const char*>(key), text);
        key += std::strlen(reinterpret_cast<const char*>(key)) + 1;
        text = t + 2;
    }
}

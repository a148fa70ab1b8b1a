#pragma once
// The strings of one parsed file: up to 1024 NUL-terminated strings in a
// 16384-byte text. Every name and string value of the file's tree points here.

#include "core/heap_object.h"

#include <cstdint>

class cFileIn;

class cParsedFileStringTable : public cHeapObject {
public:
    static constexpr std::uint32_t kMaxStrings = 1024;
    static constexpr std::uint32_t kMaxTextBytes = 16384;
    static constexpr std::uint32_t kNoString = 0xFFFFFFFF;

    cParsedFileStringTable() = default;
    cParsedFileStringTable(const cParsedFileStringTable&) = delete;
    cParsedFileStringTable& operator=(const cParsedFileStringTable&) = delete;

    // Reads count, size, offsets and text; false on a short read or a count
    // or size beyond the table.
    bool Read(cFileIn& in);

    // The string, or none for kNoString, an index beyond the table or an
    // offset without a terminator inside the text.
    const char* Get(std::uint32_t index) const;
    // The table's own copy of the text, appended when absent; none when full.
    const char* Intern(const char* text);
    std::uint32_t Count() const { return m_count; }
    std::uint32_t BytesUsed() const { return m_used; }

private:
    void FindTerminatedEnd();

    std::uint32_t m_count = 0;
    std::uint32_t m_used = 0;
    // Offsets below this have a terminator at or after them inside the text.
    std::uint32_t m_terminatedEnd = 0;
    std::uint32_t m_offsets[kMaxStrings] = {};
    char m_text[kMaxTextBytes] = {};
};

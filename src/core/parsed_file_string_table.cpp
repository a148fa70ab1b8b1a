/*
 * Loads the string block into fixed arrays and resolves indexes to pointers into it. Read fills
 * the table and marks how much text is terminated, Get checks offsets against that mark, and
 * Intern moves it on when appending. The arrays do not grow or move, so appending leaves earlier
 * pointers valid.
 */
#include "core/parsed_file_string_table.h"

#include "core/file_in.h"

#include <cstring>

bool cParsedFileStringTable::Read(cFileIn& in) {
    std::uint32_t count = 0;
    std::uint32_t size = 0;
    if (!in.ReadU32(count) || !in.ReadU32(size)) return false;
    if (!in.Read(m_offsets, sizeof(std::uint32_t), count, sizeof m_offsets)) return false;
    if (!in.Read(m_text, 1, size, sizeof m_text)) return false;
    m_count = count;
    m_used = size;
    FindTerminatedEnd();
    return true;
}

// For the text a, b, NUL, c, d the end is 3, so offset 3 is refused: a string there would run past
// the text.
void cParsedFileStringTable::FindTerminatedEnd() {
    m_terminatedEnd = 0;
    for (std::uint32_t i = m_used; i > 0; --i) {
        if (m_text[i - 1] == '\0') {
            m_terminatedEnd = i;
            break;
        }
    }
}

const char* cParsedFileStringTable::Get(std::uint32_t index) const {
    if (index == kNoString || index >= m_count || index >= kMaxStrings) return nullptr;
    std::uint32_t offset = m_offsets[index];
    if (offset >= m_terminatedEnd) return nullptr;
    return m_text + offset;
}

const char* cParsedFileStringTable::Intern(const char* text) {
    if (!text) return nullptr;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        const char* s = Get(i);
        if (s && std::strcmp(s, text) == 0) return s;
    }
    std::size_t n = std::strlen(text) + 1;
    // Read keeps m_used within kMaxTextBytes, so the subtraction cannot wrap.
    if (m_count >= kMaxStrings || n > kMaxTextBytes - m_used) return nullptr;
    std::memcpy(m_text + m_used, text, n);
    m_offsets[m_count++] = m_used;
    m_used += static_cast<std::uint32_t>(n);
    m_terminatedEnd = m_used;
    return m_text + m_offsets[m_count - 1];
}

/*
 * Finds terminated names inside a script block and records the first fault of a check.
 */
#include "script/image/script_block_reader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

const char* ScriptBlockReader::Name(std::uint64_t at) const {
    if (at >= m_size) return nullptr;
    // The search stops at the block's end, so an unterminated name gives null.
    const void* end = std::memchr(m_bytes + at, 0, m_size - at);
    return end ? reinterpret_cast<const char*>(m_bytes + at) : nullptr;
}

void ScriptBlockVerdict::Fail(const char* format, ...) {
    if (!ok()) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(m_text, sizeof m_text, format, args);
    va_end(args);
}

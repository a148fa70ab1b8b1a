/*
 * Cuts reads and skips to the bytes remaining, so the position never passes the end and a short
 * count tells the caller.
 */
#include "god/god_memory_stream.h"

#include <algorithm>
#include <cstring>

std::size_t GodMemoryStream::Read(void* out, std::size_t size) {
    std::size_t n = std::min(size, Remaining());
    if (n > 0) std::memcpy(out, m_data + m_position, n);
    m_position += n;
    return n;
}

std::size_t GodMemoryStream::Skip(std::size_t size) {
    std::size_t n = std::min(size, Remaining());
    m_position += n;
    return n;
}

/*
 * Limits reads and skips to the smaller of the declared length and what the outer stream held at
 * construction, counting the bytes consumed so that Finish can skip exactly the rest.
 */
#include "god/god_body_stream.h"

#include <algorithm>

GodBodyStream::GodBodyStream(GodStream& outer, std::size_t length)
    : m_outer(outer), m_length(length), m_limit(std::min(length, outer.Remaining())) {}

std::size_t GodBodyStream::Read(void* out, std::size_t size) {
    std::size_t n = m_outer.Read(out, std::min(size, Remaining()));
    m_consumed += n;
    return n;
}

std::size_t GodBodyStream::Skip(std::size_t size) {
    std::size_t n = m_outer.Skip(std::min(size, Remaining()));
    m_consumed += n;
    return n;
}

bool GodBodyStream::Finish() {
    // The destructor calls Finish again after an explicit call; the repeat just answers and leaves
    // the outer stream alone.
    if (m_finished) return !IsTruncated();
    m_finished = true;
    m_consumed += m_outer.Skip(m_limit - m_consumed);
    return !IsTruncated();
}

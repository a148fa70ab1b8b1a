#include "world/banks/god_rw_body.h"

#include <algorithm>

namespace {

// A body that claims more than the stream holds takes no more memory than
// the stream gives.
constexpr std::size_t kPiece = 0x10000;

}  // namespace

GodRwBody::~GodRwBody() {
    if (m_stream) RwStreamClose(m_stream, nullptr);
}

bool GodRwBody::Open(GodStream& body) {
    m_bytes.clear();
    for (std::size_t left = body.Remaining(); left > 0;) {
        const std::size_t at = m_bytes.size();
        const std::size_t n = std::min(left, kPiece);
        m_bytes.resize(at + n);
        const std::size_t got = body.Read(m_bytes.data() + at, n);
        m_bytes.resize(at + got);
        if (got < n) break;
        left -= n;
    }
    if (m_bytes.size() > 0xFFFFFFFFu) return false;
    m_memory = RwMemory{m_bytes.data(), static_cast<RwUInt32>(m_bytes.size())};
    m_stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &m_memory);
    return m_stream != nullptr;
}

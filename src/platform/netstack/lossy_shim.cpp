/*
 * A datagram runs through send, which may drop, double or hold it back, then pass, which sends it
 * on directly or queues it on the delay line, and last emit, which may damage it. Held and delayed
 * datagrams move only when flush is called, so the owner must call it regularly; drain or discard
 * settles what is left. All random choices draw from one state, so a replay needs the same seed,
 * settings, times and order of calls.
 */
#include "platform/netstack/lossy_shim.h"

#include "platform/netstack/stack_log.h"
#include "platform/netstack/xorshift32.h"

#include <cstring>

namespace {

// File scope: a host option, set before any transport exists.
sLossySettings g_linkSpoiling;

}  // namespace

void SetNetLinkSpoiling(const sLossySettings& settings) { g_linkSpoiling = settings; }
const sLossySettings& NetLinkSpoiling() { return g_linkSpoiling; }

void cLossyShim::configure(const sLossySettings& settings) {
    m_settings = settings;
    m_state = XorShift32Seed(settings.seed);
    // Datagrams still held are forgotten here, not sent.
    m_heldCount = 0;
    m_counters = Counters{};
    if (settings.delayMs > 0 || settings.jitterMs > 0)
        m_line.open();
    else
        m_line.close();
}

bool cLossyShim::spoils() const {
    const sLossySettings& s = m_settings;
    return s.dropPercent > 0 || s.reorderPercent > 0 || s.duplicatePercent > 0 || s.corruptPercent > 0 ||
           s.blockedPort != 0 || s.delayMs > 0 || s.jitterMs > 0;
}

void cLossyShim::logCounters() const {
    const Counters& c = m_counters;
    StackLog("the lossy link: %u sent, %u dropped, %u held back, %u delayed, %u lost to a full queue", c.sent,
             c.dropped, c.reordered, c.delayed, c.overflowed);
}

void cLossyShim::discard() {
    m_heldCount = 0;
    m_line.clear();
}

std::uint32_t cLossyShim::next() { return XorShift32Next(m_state); }

void cLossyShim::emit(cUdpSocket& socket, const sUdpAddress& to, const std::uint8_t* bytes, std::uint32_t length) {
    if (!chance(m_settings.corruptPercent) || length == 0) {
        socket.sendTo(to, bytes, length);
        return;
    }
    std::uint32_t n = length < kMaxBytes ? length : kMaxBytes;
    std::memcpy(m_scratch, bytes, n);
    switch (next() % 3) {
        case 0: {
            // Bits count from the top of each byte: bit 10 is in byte 1 with mask 0x80 >> 2, or
            // 0x20.
            std::uint32_t bit = next() % (n * 8);
            m_scratch[bit / 8] = static_cast<std::uint8_t>(m_scratch[bit / 8] ^ (0x80 >> (bit % 8)));
            ++m_counters.flipped;
            break;
        }
        case 1:
            // The new length is 0 to n - 1, so the datagram may go out empty.
            n = next() % n;
            ++m_counters.truncated;
            break;
        default: {
            std::uint32_t extra = 1 + next() % 16;
            for (std::uint32_t i = 0; i < extra && n < kMaxBytes; ++i) m_scratch[n++] = static_cast<std::uint8_t>(next());
            ++m_counters.extended;
            break;
        }
    }
    socket.sendTo(to, m_scratch, n);
}

std::int32_t cLossyShim::linkDelay() {
    const int jitter = m_settings.jitterMs;
    // A jitter of 10 draws 0 to 20 and gives -10 to 10; with delayMs 5 an offset of -8 makes -3,
    // which becomes 0.
    const int offset = jitter > 0 ? static_cast<int>(next() % static_cast<std::uint32_t>(2 * jitter + 1)) - jitter : 0;
    const int delay = m_settings.delayMs + offset;
    return delay > 0 ? delay : 0;
}

void cLossyShim::pass(cUdpSocket& socket, const sUdpAddress& to, const std::uint8_t* bytes, std::uint32_t length,
                      std::int32_t now) {
    if (!m_line.isOpen()) {
        emit(socket, to, bytes, length);
        return;
    }
    if (m_line.push(now + linkDelay(), to, bytes, length))
        ++m_counters.delayed;
    else
        ++m_counters.overflowed;
}

void cLossyShim::send(cUdpSocket& socket, const sUdpAddress& to, const std::uint8_t* bytes, std::uint32_t length,
                      std::int32_t now) {
    ++m_counters.sent;
    if ((m_settings.blockedPort && to.port == m_settings.blockedPort) || chance(m_settings.dropPercent)) {
        ++m_counters.dropped;
        return;
    }
    int copies = chance(m_settings.duplicatePercent) ? 2 : 1;
    if (copies == 2) ++m_counters.duplicated;
    for (int c = 0; c < copies; ++c) {
        // Each copy draws for itself, so one of a pair may be held while the other goes on. With
        // the slots full or a datagram too long for one, it is passed on without a hold.
        if (m_heldCount < kHeldSlots && length <= kMaxBytes && chance(m_settings.reorderPercent)) {
            Held& h = m_held[m_heldCount++];
            h.to = to;
            h.length = length;
            h.age = 0;
            std::memcpy(h.bytes, bytes, length);
            ++m_counters.reordered;
            continue;
        }
        pass(socket, to, bytes, length, now);
    }
}

void cLossyShim::flush(cUdpSocket& socket, std::int32_t now) {
    int kept = 0;
    for (int i = 0; i < m_heldCount; ++i) {
        Held& h = m_held[i];
        // A datagram held before this update's flush gets age 1 there and leaves at the next one
        // with age 2, so what is sent between the two can overtake it.
        if (++h.age >= 2) {
            pass(socket, h.to, h.bytes, h.length, now);
        } else {
            if (kept != i) m_held[kept] = h;
            ++kept;
        }
    }
    m_heldCount = kept;
    release(socket, false, now);
}

void cLossyShim::drain(cUdpSocket& socket) {
    // Held datagrams skip the slow link here and go out ahead of those already on it.
    for (int i = 0; i < m_heldCount; ++i) emit(socket, m_held[i].to, m_held[i].bytes, m_held[i].length);
    m_heldCount = 0;
    release(socket, true, 0);
}

void cLossyShim::release(cUdpSocket& socket, bool all, std::int32_t now) {
    auto out = [&](const sUdpAddress& to, const std::uint8_t* bytes, std::uint32_t length) {
        emit(socket, to, bytes, length);
    };
    if (all)
        m_line.popAll(out);
    else
        m_line.popDue(now, out);
}

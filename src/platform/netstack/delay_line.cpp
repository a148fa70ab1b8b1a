/*
 * Keeps waiting datagrams sorted by moving 16-bit indices in m_queue while their bytes stay put in
 * m_slots. push fills the slot named by the first free index, m_queue[m_count], then shifts later
 * entries back to insert it. open must come first, since push refuses without slots.
 */
#include "platform/netstack/delay_line.h"

#include <cstring>

void cDelayLine::open() {
    if (!m_slots) m_slots = std::make_unique<Slot[]>(kSlots);
    // Each index must appear exactly once, or two waiting datagrams would share a slot.
    for (int i = 0; i < kSlots; ++i) m_queue[i] = static_cast<std::uint16_t>(i);
    m_count = 0;
    m_nextOrder = 0;
}

void cDelayLine::clear() {
    if (m_slots) open();
}

void cDelayLine::close() {
    m_slots.reset();
    m_count = 0;
}

bool cDelayLine::before(const Slot& a, const Slot& b) const {
    // Times compared by their difference, so a clock that wraps still orders.
    std::int32_t d = a.due - b.due;
    return d != 0 ? d < 0 : static_cast<std::int32_t>(a.order - b.order) < 0;
}

bool cDelayLine::push(std::int32_t due, const sUdpAddress& to, const std::uint8_t* bytes, std::uint32_t length) {
    if (!m_slots || m_count == kSlots || length > kMaxBytes) return false;
    const std::uint16_t index = m_queue[m_count];
    Slot& s = m_slots[index];
    s.due = due;
    s.order = m_nextOrder++;
    s.to = to;
    s.length = length;
    if (length) std::memcpy(s.bytes, bytes, length);
    // Most come in time order: look from the back.
    int at = m_count;
    while (at > 0 && before(s, m_slots[m_queue[at - 1]])) {
        m_queue[at] = m_queue[at - 1];
        --at;
    }
    m_queue[at] = index;
    ++m_count;
    return true;
}

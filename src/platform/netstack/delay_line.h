#pragma once
// Datagrams on their way down a slow link: each waits until its time comes,
// and they leave in the order of their times (those of one time in the
// order given), so a later one with less to wait overtakes. The slots are
// made once, when the line is opened; a datagram that finds them all taken
// is lost, as a full queue in a router loses it.

#include "platform/netstack/udp_socket.h"

#include <cstdint>
#include <memory>

class cDelayLine {
public:
    static constexpr int kSlots = 512;
    static constexpr std::uint32_t kMaxBytes = 1280;

    // Makes the slots (once); an open line holds nothing.
    void open();
    // Frees the slots and forgets what waited.
    void close();
    // Forgets what waited; the slots stay.
    void clear();
    bool isOpen() const { return m_slots != nullptr; }
    // Queues a copy of the datagram to leave at due (ms). False, keeping
    // nothing, when the line is closed, full or the datagram too long.
    bool push(std::int32_t due, const sUdpAddress& to, const std::uint8_t* bytes, std::uint32_t length);
    // Hands every datagram due by now to leave(to, bytes, length), the
    // earliest first: how many left.
    template <typename Leave>
    int popDue(std::int32_t now, Leave&& leave);
    // Hands everything waiting to leave, the earliest first.
    template <typename Leave>
    int popAll(Leave&& leave);
    int waiting() const { return m_count; }

private:
    struct Slot {
        std::int32_t due;
        std::uint32_t order;
        sUdpAddress to;
        std::uint32_t length;
        std::uint8_t bytes[kMaxBytes];
    };
    bool before(const Slot& a, const Slot& b) const;
    template <typename Leave>
    int pop(bool all, std::int32_t now, Leave&& leave);

    std::unique_ptr<Slot[]> m_slots;
    // Slot indices: the first m_count waiting, earliest first; the rest free.
    std::uint16_t m_queue[kSlots] = {};
    int m_count = 0;
    std::uint32_t m_nextOrder = 0;
};

template <typename Leave>
int cDelayLine::pop(bool all, std::int32_t now, Leave&& leave) {
    int gone = 0;
    while (gone < m_count) {
        const Slot& s = m_slots[m_queue[gone]];
        if (!all && s.due - now > 0) break;
        leave(s.to, s.bytes, s.length);
        ++gone;
    }
    if (gone == 0) return 0;
    // The freed indices go behind the waiting ones.
    std::uint16_t freed[kSlots];
    for (int i = 0; i < gone; ++i) freed[i] = m_queue[i];
    for (int i = gone; i < m_count; ++i) m_queue[i - gone] = m_queue[i];
    m_count -= gone;
    for (int i = 0; i < gone; ++i) m_queue[m_count + i] = freed[i];
    return gone;
}

template <typename Leave>
int cDelayLine::popDue(std::int32_t now, Leave&& leave) {
    return pop(false, now, leave);
}

template <typename Leave>
int cDelayLine::popAll(Leave&& leave) {
    return pop(true, 0, leave);
}

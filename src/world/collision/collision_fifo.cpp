#include "world/collision/collision_fifo.h"

#include "core/debug_printf.h"

CollisionFifo::CollisionFifo() : m_entries(kStartCapacity, nullptr) {}

void CollisionFifo::Reset() {
    m_write = 0;
    m_read = 0;
}

void CollisionFifo::Push(const void* word) {
    m_entries[static_cast<std::size_t>(m_write)] = word;
    m_write = (m_write + 1) % Capacity();
    if (m_write == m_read) Grow();
}

void* CollisionFifo::Pop() {
    if (m_read == m_write) return nullptr;
    const void* word = m_entries[static_cast<std::size_t>(m_read)];
    m_read = (m_read + 1) % Capacity();
    return const_cast<void*>(word);
}

int CollisionFifo::Count() const {
    const int n = m_write - m_read;
    return n < 0 ? n + Capacity() : n;
}

void CollisionFifo::Grow() {
    // Full: the ring holds Capacity() entries from m_read on. Lay them out
    // from 0 in the doubled storage.
    const int old = Capacity();
    std::vector<const void*> grown(static_cast<std::size_t>(old) * 2, nullptr);
    for (int i = 0; i < old; ++i) grown[static_cast<std::size_t>(i)] = m_entries[static_cast<std::size_t>((m_read + i) % old)];
    m_entries.swap(grown);
    m_read = 0;
    m_write = old;
    ++m_growths;
    DebugPrintf("collision: candidate list grew to %d entries", Capacity());
}

CollisionFifo& CurrentCollisionFifo() {
    // The one candidate list, refilled by each query, one query at a time.
    static CollisionFifo fifo;
    return fifo;
}

CollisionFifo& ResetCollisionFifo() {
    CollisionFifo& fifo = CurrentCollisionFifo();
    fifo.Reset();
    return fifo;
}

#pragma once
// The list of candidate world sectors that the collision queries gather and
// then handle in order: words pushed in pairs (a sector, then its world) and
// popped first in, first out. One module-wide list serves every query, and
// each query resets it before use.
//
// It never loses a candidate: when it is full it grows (keeping its order),
// so a query over a large area still sees every sector it gathered. The
// storage is kept between queries, so a steady game allocates nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

class CollisionFifo {
public:
    static constexpr int kStartCapacity = 256;

    CollisionFifo();

    void Reset();
    void Push(const void* word);
    // None when empty.
    void* Pop();
    int Count() const;
    int Capacity() const { return static_cast<int>(m_entries.size()); }
    // How often the list had to grow since the program started.
    int Growths() const { return m_growths; }

private:
    void Grow();

    int m_write = 0;
    int m_read = 0;
    int m_growths = 0;
    std::vector<const void*> m_entries;
};

// The list every query uses.
CollisionFifo& CurrentCollisionFifo();
// Resets it and returns it.
CollisionFifo& ResetCollisionFifo();

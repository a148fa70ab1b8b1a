#pragma once
// The UI events of one frame, oldest first: a fixed array, copied by value.

#include <cstdint>

// A UI button went down (released 0) or up (released 1); buttons 0..12.
struct sUiEvent {
    std::int32_t button;
    std::int32_t released;
};

class cUiEventQueue {
public:
    static constexpr int kCapacity = 32;

    // Appends the event; false (and nothing written) when the queue is full.
    bool push(const sUiEvent& event);
    bool hasEvents() const { return m_count != 0; }
    // The oldest event; the others move down by one. {14, 0} when empty.
    sUiEvent pop();
    void clear() { m_count = 0; }
    int count() const { return m_count; }

private:
    sUiEvent m_events[kCapacity] = {};
    int m_count = 0;
};

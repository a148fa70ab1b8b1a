/*
 * Keeps events in arrival order with the oldest at index 0: push() logs and drops an event that
 * finds the array full, and pop() shifts the rest down.
 */
#include "ui/ui_event_queue.h"

#include <cstdio>

bool cUiEventQueue::push(const sUiEvent& event) {
    if (m_count >= kCapacity) {
        std::fprintf(stderr, "ui: event queue full, button %d dropped\n", static_cast<int>(event.button));
        return false;
    }
    m_events[m_count++] = event;
    return true;
}

sUiEvent cUiEventQueue::pop() {
    if (m_count == 0) return sUiEvent{14, 0};
    const sUiEvent first = m_events[0];
    for (int i = 1; i < m_count; ++i) m_events[i - 1] = m_events[i];
    --m_count;
    return first;
}

#pragma once
// The page-level handlers of cancel, select, alternative and option select:
// a handler fires on the release of a button whose press it accepted.

#include <cstdint>

#include "ui/ui_event_queue.h"

class cUiHandler;

class cUiPageEventTable {
public:
    static constexpr int kButtons = 13;

    // False (nothing set) for a button outside 0..12.
    bool set(std::int32_t button, cUiHandler* handler);
    // 1 when no handler is set for the button (or it is outside 0..12).
    int handleEvent(const sUiEvent& event);
    std::int32_t armed() const { return m_armed; }

private:
    cUiHandler* m_handlers[kButtons] = {};
    std::int32_t m_armed = 14;
};

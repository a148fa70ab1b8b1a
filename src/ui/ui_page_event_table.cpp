/*
 * Fires a button's handler in two stages: an accepted press arms the button, and its release
 * invokes the handler. The result is 0 whenever a handler is set, even if nothing fires.
 */
#include "ui/ui_page_event_table.h"

#include <cstdio>

#include "ui/ui_sound_player.h"
#include "ui/ui_source.h"

bool cUiPageEventTable::set(std::int32_t button, cUiHandler* handler) {
    if (button < 0 || button >= kButtons) {
        std::fprintf(stderr, "ui: page event for button %d refused\n", static_cast<int>(button));
        return false;
    }
    m_handlers[button] = handler;
    return true;
}

int cUiPageEventTable::handleEvent(const sUiEvent& event) {
    if (event.button < 0 || event.button >= kButtons) return 1;
    cUiHandler* handler = m_handlers[event.button];
    if (!handler) return 1;
    if (!event.released) {
        // One button is armed at a time, so a second accepted press cancels the first.
        if (handler->isEnabled()) m_armed = event.button;
        return 0;
    }
    if (event.button != m_armed) return 0;
    // A press fires once: the next release needs a press of its own.
    m_armed = 14;
    // Asked again, since the handler may have been disabled during the hold.
    if (handler->isEnabled()) {
        handler->invoke();
        UiPlaySound(kUiSoundBack);
    }
    return 0;
}

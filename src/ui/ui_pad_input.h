#pragma once
// Reads one controller port into the 13-bit UI button mask and turns the
// changes between two frames' masks into UI events.

#include <cstdint>

#include "ui/ui_event_queue.h"

// UI buttons: bit n of the mask is button n.
enum eUiButton : std::int32_t {
    kUiButtonLeft = 0,
    kUiButtonRight = 1,
    kUiButtonUp = 2,
    kUiButtonDown = 3,
    kUiButtonSelect = 4,
    kUiButtonAltSelect = 5,
    kUiButtonOptionSelect = 6,
    kUiButtonCancel = 7,
    kUiButtonShoulderLeft = 8,
    kUiButtonShoulderRight = 9,
    kUiButtonPopup = 12,
    kUiButtonCount = 13,
    kUiButtonNone = 14,  // never in an event
};

struct cUiButtonState {
    std::uint32_t mask = 0;
};

class cUiPadInput {
public:
    // A reader for the port; returns 0.
    static int create(int port, cUiPadInput** out);
    explicit cUiPadInput(int port) : m_port(port) {}

    int isValid() const { return 1; }
    int port() const { return m_port; }
    // The mask of the port's current inputs through the button table.
    cUiButtonState readButtons() const;
    // One event per button 0..12 whose bit differs, in ascending order.
    static void diffButtons(cUiButtonState now, cUiButtonState previous, cUiEventQueue* queue);

private:
    std::int32_t m_port;
};

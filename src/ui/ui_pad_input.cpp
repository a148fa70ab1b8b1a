/*
 * Turns the state of one controller port into button events. readButtons walks a table of inputs
 * and sets a mask bit for each row that holds; diffButtons compares two such masks and queues an
 * event for each changed bit. No earlier mask is stored here, so the caller keeps the last one and
 * passes both.
 */
#include "ui/ui_pad_input.h"

#include <cmath>

#include "input/controller_input.h"

namespace {

// 0 digital (above 0), 1 above 0.5, 2 below -0.5; the analogue modes also
// want the cross axis inside 0.5, so a diagonal stick sets no direction.
struct ButtonRow {
    std::int32_t button;
    int input;
    int mode;
    int cross;
};

// Directions have two rows each, one digital and one for the stick, and either is enough. The
// kUiButtonNone row ends the walk, so new rows belong before it.
constexpr ButtonRow kButtonTable[] = {
    {kUiButtonUp, ePE_UP, 0, -1},
    {kUiButtonDown, ePE_DOWN, 0, -1},
    {kUiButtonLeft, ePE_LEFT, 0, -1},
    {kUiButtonRight, ePE_RIGHT, 0, -1},
    {kUiButtonUp, ePE_FORWARD, 1, ePE_STRAFE},
    {kUiButtonDown, ePE_FORWARD, 2, ePE_STRAFE},
    {kUiButtonLeft, ePE_STRAFE, 1, ePE_FORWARD},
    {kUiButtonRight, ePE_STRAFE, 2, ePE_FORWARD},
    {kUiButtonCancel, ePE_MENUCANCEL, 0, -1},
    {kUiButtonSelect, ePE_MENUSELECT, 0, -1},
    {kUiButtonOptionSelect, ePE_MENUSAVE, 0, -1},
    {kUiButtonAltSelect, ePE_OPTIONS, 0, -1},
    {kUiButtonShoulderLeft, ePE_SHOULDERLEFT, 0, -1},
    {kUiButtonShoulderRight, ePE_SHOULDERRIGHT, 0, -1},
    {kUiButtonPopup, ePE_POPUP, 0, -1},
    {kUiButtonNone, 0, 0, -1},
};

}  // namespace

int cUiPadInput::create(int port, cUiPadInput** out) {
    *out = new cUiPadInput(port);
    return 0;
}

cUiButtonState cUiPadInput::readButtons() const {
    cUiButtonState state;
    for (const ButtonRow& row : kButtonTable) {
        if (row.button == kUiButtonNone) break;
        const float value = g_controllerInput.GetInputRaw(m_port, row.input);
        bool set = false;
        if (row.mode == 0) {
            set = value > 0.0f;
        } else {
            // Forward 0.8 with strafe 0.2 sets up; with strafe 0.6 each axis blocks the other and
            // neither direction is set.
            const bool crossFree = std::fabs(g_controllerInput.GetInputRaw(m_port, row.cross)) < 0.5f;
            set = crossFree && (row.mode == 1 ? value > 0.5f : value < -0.5f);
        }
        if (set) state.mask |= 1u << row.button;
    }
    return state;
}

void cUiPadInput::diffButtons(cUiButtonState now, cUiButtonState previous, cUiEventQueue* queue) {
    const std::uint32_t changed = now.mask ^ previous.mask;
    for (std::int32_t button = 0; button < kUiButtonCount; ++button) {
        const std::uint32_t bit = 1u << button;
        // The second field is 0 for a press and 1 for a release. Going from mask 0x10 to 0x80
        // queues the release of button 4, then the press of button 7.
        if (changed & bit) queue->push(sUiEvent{button, (now.mask & bit) ? 0 : 1});
    }
}

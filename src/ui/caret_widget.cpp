/*
 * Draws the component in every other blink period and raises an assertion when an event or a focus
 * change reaches it.
 */
#include "ui/caret_widget.h"

#include "core/assert_check.h"

namespace {

constexpr char kAlwaysFails[] = "Assertion - always fails at this point";

void ProgrammingError(int line) { AssertCheck(false, "cCaret", line, kAlwaysFails, eAssertAlwaysFails); }

}  // namespace

int cCaret::handleEvent(const sUiEvent&) {
    ProgrammingError(__LINE__);
    return 1;
}

void cCaret::onFocus() { ProgrammingError(__LINE__); }
void cCaret::onUnfocus() { ProgrammingError(__LINE__); }

void cCaret::update(float seconds) {
    m_elapsed += seconds;
    if (m_elapsed > kPeriod) {
        // Starting from zero drops the excess, so one long step flips the caret once.
        m_elapsed = 0.0f;
        m_visible = !m_visible;
    }
}

void cCaret::draw(cUiDrawContext* context) {
    if (m_visible) cComponentWidget::draw(context);
}

/*
 * Accumulates the time passed to tick() and fires at most once a call, carrying what is left over
 * into the next interval.
 */
#include "ui/ui_repeat_timer.h"

cUiRepeatTimer& cUiRepeatTimer::get() {
    // File scope: the one repeat timer every pad-driven widget shares.
    static cUiRepeatTimer timer;
    return timer;
}

void cUiRepeatTimer::start() {
    m_active = 1;
    m_phase = 1;
}

void cUiRepeatTimer::stop() {
    m_elapsed = 0.0f;
    m_active = 0;
}

int cUiRepeatTimer::tick(float seconds) {
    m_elapsed += seconds;
    const float threshold = m_phase ? kFirstDelay : kInterval;
    if (m_elapsed <= threshold) return 0;
    // A first firing at 0.6 s leaves 0.1 s towards the 0.25 s interval.
    m_elapsed -= threshold;
    m_phase = 0;
    return 1;
}

int cUiRepeatTimer::repeatCount() const {
    if (m_elapsed < kFirstDelay) return 0;
    return static_cast<int>((m_elapsed - kFirstDelay) / kInterval);
}

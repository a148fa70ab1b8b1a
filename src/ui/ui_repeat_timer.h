#pragma once
// The one timer behind every held direction of the pages, the list box and
// the combo box: starting or stopping it anywhere restarts the repeat for
// everybody. A start arms the 0.5 s first delay; after the first firing the
// repeats come every 0.25 s.

#include <cstdint>

class cUiRepeatTimer {
public:
    static constexpr float kFirstDelay = 0.5f;
    static constexpr float kInterval = 0.25f;

    static cUiRepeatTimer& get();

    void start();
    void stop();
    int isActive() const { return m_active; }
    // 1 when the threshold in force was passed (the timer fired).
    int tick(float seconds);
    // Repeats since the first delay, as the combo box counts them.
    int repeatCount() const;

    float elapsed() const { return m_elapsed; }
    // Back to the program-start state (tests).
    void reset() { *this = cUiRepeatTimer(); }

private:
    float m_elapsed = 0.0f;
    std::int32_t m_active = 0;
    std::int32_t m_phase = 0;  // non-zero: the first delay is in force
};

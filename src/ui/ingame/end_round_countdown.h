#pragma once
// The host's countdown on the end-of-round options: ten seconds from every
// reset, held while the settings page is open; below 0 it acknowledges
// the end scores, so the flow goes on.

#include <string>

class cEndRoundCountdown {
public:
    static constexpr float kSeconds = 10.0f;

    void reset() { m_left = kSeconds; }
    float left() const { return m_left; }
    // One frame: false while held or for a frame time of 0 or less (nothing
    // changes); otherwise the text shown is set and the time counts down.
    // Returns whether it ran; expired() tells whether it has fallen below 0.
    bool step(float seconds, bool held, std::string* text);
    bool expired() const { return m_left < 0; }

private:
    float m_left = kSeconds;
};

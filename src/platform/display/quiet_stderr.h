#pragma once
// Standard error sent to nowhere while the sound and video libraries probe
// their devices: their own lines (ALSA's "cannot find card", ...) would
// come before the program's message that says what is missing.

class QuietStderr {
public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int m_saved = -1;
};

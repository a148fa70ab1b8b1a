#pragma once
// The network debug console: three logs, each a ring of 50 lines of up to
// 80 characters with a view that follows the newest lines while it shows
// them, three display sizes, and keys of a keyboard device to scroll, pick
// the log and the size. It draws nothing.

class cNetDebugConsole {
public:
    static constexpr int kLogs = 3;
    static constexpr int kLines = 50;
    static constexpr int kLineChars = 80;
    static constexpr int kModes = 3;
    // USB HID codes of the keys it watches.
    static constexpr int kKeyTab = 0x2B;
    static constexpr int kKeyPageUp = 0x4B;
    static constexpr int kKeyPageDown = 0x4E;
    static constexpr int kKeyF1 = 0x3A;
    static constexpr int kKeyF12 = 0x45;
    static constexpr int kModifier = 0;

    static cNetDebugConsole& get();
    // Newest line of the log (0..2; others refused); a log other than 1 also
    // copies into log 1. The text is copied as it stands, never formatted.
    void addLine(const char* text, int log);
    void draw();
    void toggle();
    // Each frame: the keyboard's keys.
    void update();
    void scrollBack();
    void scrollForward();
    void nextMode();

    bool isVisible() const { return m_visible; }
    // The n-th newest line of a log (0 = newest), empty when none.
    const char* line(int log, int n) const;
    // The n-th line of the selected log's view, empty past what it holds.
    const char* visibleLine(int n) const;
    int visibleLines() const;
    int mode() const { return m_mode; }
    int selectedLog() const { return m_selected; }
    int count(int log) const { return log >= 0 && log < kLogs ? m_count[log] : 0; }
    bool secondDisplay() const { return m_second; }
    // Back to the program-start state (tests).
    void reset() { *this = cNetDebugConsole(); }

private:
    void store(const char* text, int log);
    int newest(int log) const { return (m_count[log] + m_head[log] - 1) % kLines; }

    int m_mode = 1;
    int m_selected = 1;
    int m_head[kLogs] = {};
    int m_count[kLogs] = {};
    int m_view[kLogs] = {};
    char m_lines[kLogs][kLines][kLineChars + 1] = {};
    bool m_visible = false;
    bool m_second = false;
    bool m_firstFrame = true;
    bool m_tabWas = false;
    bool m_modifierWas = false;
};

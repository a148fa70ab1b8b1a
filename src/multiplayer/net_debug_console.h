#pragma once
// The network debug console: a ring of 50 lines of up to 80 characters per
// log. It draws nothing.

class cNetDebugConsole {
public:
    static constexpr int kLogs = 3;
    static constexpr int kLines = 50;
    static constexpr int kLineChars = 80;

    static cNetDebugConsole& get();
    // Newest line of the log; a log other than 1 also copies into log 1.
    void addLine(const char* text, int log);
    void draw();
    void toggle();
    // The front end's frame: the console keeps no timed state yet.
    void update() {}

    bool isVisible() const { return m_visible; }
    // The n-th newest line of a log (0 = newest), empty when none.
    const char* line(int log, int n) const;

private:
    void store(const char* text, int log);
    char m_lines[kLogs][kLines][kLineChars + 1] = {};
    int m_head[kLogs] = {};
    int m_count[kLogs] = {};
    bool m_visible = false;
};

#include "multiplayer/net_debug_console.h"

#include <cstring>

cNetDebugConsole& cNetDebugConsole::get() {
    // File scope: the one debug console that the session and the game's hooks reach through get().
    static cNetDebugConsole console;
    return console;
}

void cNetDebugConsole::store(const char* text, int log) {
    if (log < 0 || log >= kLogs || !text) return;
    m_head[log] = (m_head[log] + 1) % kLines;
    char* dst = m_lines[log][m_head[log]];
    std::strncpy(dst, text, kLineChars);
    dst[kLineChars] = '\0';
    if (m_count[log] < kLines) ++m_count[log];
}

void cNetDebugConsole::addLine(const char* text, int log) {
    store(text, log);
    if (log != 1) store(text, 1);
}

void cNetDebugConsole::draw() {}

void cNetDebugConsole::toggle() { m_visible = !m_visible; }

const char* cNetDebugConsole::line(int log, int n) const {
    if (log < 0 || log >= kLogs || n < 0 || n >= m_count[log]) return "";
    return m_lines[log][(m_head[log] - n + kLines) % kLines];
}

/*
 * Keeps recent text lines in one ring buffer per log, with a scrollable window onto each. m_head
 * is the oldest line, m_count the number held and m_view the window's top line, all wrapping at
 * kLines. addLine fills the rings, update() turns keys into scrolling, mode and log changes, and
 * visibleLine() reads the selected window.
 */
#include "multiplayer/net_debug_console.h"

#include <cstring>

#include "input/keyboard.h"

namespace {

constexpr int kModeLines[cNetDebugConsole::kModes] = {4, 10, 29};

}  // namespace

cNetDebugConsole& cNetDebugConsole::get() {
    // File scope: the one debug console that the session and the game's hooks reach through get().
    static cNetDebugConsole console;
    return console;
}

int cNetDebugConsole::visibleLines() const { return kModeLines[m_mode]; }

void cNetDebugConsole::store(const char* text, int log) {
    // Must be judged before the ring changes. With 4 visible lines and the view at 0, the first
    // four lines leave it there; the fifth finds row 3 to be the newest and moves the view to 1.
    const int before = m_count[log] ? newest(log) : -1;
    const bool followed = before >= 0 && (visibleLines() + m_view[log] - 1) % kLines == before;
    if (m_count[log] == kLines) {
        // The oldest line is about to be overwritten, so a view resting on it moves on with the
        // head.
        if (m_view[log] == m_head[log]) m_view[log] = (m_view[log] + 1) % kLines;
        m_head[log] = (m_head[log] + 1) % kLines;
    } else {
        ++m_count[log];
    }
    // Head and count are already updated, so newest() now names the slot to fill.
    char* dst = m_lines[log][newest(log)];
    std::strncpy(dst, text, kLineChars);
    // strncpy adds no terminator when the text has kLineChars characters or more.
    dst[kLineChars] = '\0';
    // A view that showed the newest line follows the tail.
    if (followed) m_view[log] = (m_view[log] + 1) % kLines;
}

void cNetDebugConsole::addLine(const char* text, int log) {
    if (log < 0 || log >= kLogs || !text) return;
    // Log 1 collects the lines of all logs; its own lines are stored just once.
    if (log != 1) store(text, 1);
    store(text, log);
}

void cNetDebugConsole::draw() {}

void cNetDebugConsole::toggle() { m_visible = !m_visible; }

void cNetDebugConsole::scrollBack() {
    int& view = m_view[m_selected];
    if (view != m_head[m_selected]) view = (view + kLines - 1) % kLines;
}

void cNetDebugConsole::scrollForward() {
    const int log = m_selected;
    if (m_count[log] == 0) return;
    // A log shorter than the window ends at its own last line, so it cannot scroll past it.
    const int shown = m_count[log] < visibleLines() ? m_count[log] : visibleLines();
    if ((shown + m_view[log] - 1) % kLines != newest(log)) m_view[log] = (m_view[log] + 1) % kLines;
}

void cNetDebugConsole::nextMode() {
    m_mode = (m_mode + 1) % kModes;
    // A new height puts each view back at the tail: with 30 lines, head 0 and 10 visible, the view
    // starts at 20.
    for (int log = 0; log < kLogs; ++log)
        m_view[log] = m_count[log] < visibleLines() ? m_head[log]
                                                    : (m_count[log] + m_head[log] - visibleLines()) % kLines;
}

void cNetDebugConsole::update() {
    const bool tab = KeyboardIsKeyDown(kKeyTab) != 0;
    const bool modifier = KeyboardIsModifierDown(kModifier) != 0;
    // Acts when Tab is released. The modifier counts if it was down in this update or the one
    // before, so letting go of both together still works.
    if (!m_firstFrame && m_tabWas && !tab) {
        if (m_modifierWas || modifier)
            m_second = !m_second;
        else
            nextMode();
    }
    m_tabWas = tab;
    m_modifierWas = modifier;
    m_firstFrame = false;
    // There is no edge test here, so a held key scrolls one line per update.
    if (KeyboardIsKeyDown(kKeyPageUp)) scrollBack();
    if (KeyboardIsKeyDown(kKeyPageDown)) scrollForward();
    for (int key = kKeyF1; key <= kKeyF12; ++key)
        if (KeyboardIsKeyDown(key) && key - kKeyF1 < kLogs) m_selected = key - kKeyF1;
}

const char* cNetDebugConsole::line(int log, int n) const {
    if (log < 0 || log >= kLogs || n < 0 || n >= m_count[log]) return "";
    // Counts back from the newest line, n = 0; adding kLines keeps the index from going negative.
    return m_lines[log][(newest(log) - n + kLines) % kLines];
}

const char* cNetDebugConsole::visibleLine(int n) const {
    const int log = m_selected;
    if (n < 0 || n >= visibleLines()) return "";
    // Lines from the view on, up to the newest.
    const int offset = (m_view[log] - m_head[log] + kLines) % kLines + n;
    // The offset counts from the oldest line, so rows below the last stored line come back empty.
    if (offset >= m_count[log]) return "";
    return m_lines[log][(m_view[log] + n) % kLines];
}

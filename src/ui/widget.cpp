/*
 * Passes notifications up the parent chain until an override answers or a widget without parent
 * gives 0, switches focus, and maps states to names and back.
 */
#include "ui/widget.h"

#include <cstring>

namespace {

constexpr const char* kStateNames[kUiStateCount] = {"normal",   "highlight",    "highlightalt",
                                                    "disabled", "dishighlight", "pressing"};

}  // namespace

int cWidget::notify(std::int32_t code, std::int32_t value) { return m_parent ? m_parent->notify(code, value) : 0; }

void cWidget::activate(cWidget* widget) {
    // The word changes before the hook runs, so onFocus already sees isFocused return 1.
    widget->m_focused = 1;
    widget->onFocus();
}

void cWidget::deactivate(cWidget* widget) {
    widget->m_focused = 0;
    widget->onUnfocus();
}

const char* UiStateName(int state) { return state >= 0 && state < kUiStateCount ? kStateNames[state] : nullptr; }

int UiStateFromName(const char* text) {
    if (!text) return kUiStateNone;
    for (int i = 0; i < kUiStateCount; ++i) {
        if (std::strcmp(text, kStateNames[i]) == 0) return i;
    }
    return kUiStateNone;
}

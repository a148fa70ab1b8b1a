/*
 * Moves the focus among a page's children and hands pad events to the child that has it. An event
 * goes to the focused child first; what the child leaves goes to navigate, which follows the
 * stored links, and a pressed button is then repeated from update through the shared repeat timer.
 * Children that refuse the focus are stepped over with followChain whenever the page gains the
 * focus, updates or is told where to focus.
 */
#include "ui/layout_page.h"

#include "core/assert_check.h"
#include "ui/ui_repeat_timer.h"
#include "ui/ui_sound_player.h"

namespace {

constexpr int kMaxLookups = 11;
constexpr std::int32_t kMoveSound = 0;

}  // namespace

cLayoutPage::cLayoutPage(cWidget* parent) : cPageContainer(parent) {}

void cLayoutPage::addLink(cWidget* source, std::int32_t button, cWidget* target) {
    m_links[Key{source, button}] = target;
}

cWidget* cLayoutPage::linkOf(const cWidget* source, std::int32_t button) const {
    const auto it = m_links.find(Key{source, button});
    return it == m_links.end() ? nullptr : it->second;
}

cWidget* cLayoutPage::followChain(cWidget* widget, bool report) const {
    // A chain longer than the page has widgets has come round to itself.
    const std::size_t limit = children().size();
    // With three children, three links are followed; a fourth widget that refuses ends the walk
    // with null instead of looping for ever.
    std::size_t steps = 0;
    while (widget && !widget->acceptsFocus()) {
        cWidget* next = linkOf(widget, kLoseFocusLink);
        if (!next || steps++ >= limit) {
            if (report) {
                AssertCheck(false, "cLayoutPage", __LINE__, "a widget that refuses the focus has no losefocus way on",
                            eAssertFailure);
            }
            return nullptr;
        }
        widget = next;
    }
    return widget;
}

int cLayoutPage::navigate(const sUiEvent& event) {
    // A release moves nothing: it only answers 0 when the focused child has a link for the button.
    if (event.released) return linkOf(m_focusedChild, event.button) ? 0 : 1;
    cWidget* w = m_focusedChild;
    int result = 1;
    for (int n = 1;; ++n) {
        const auto it = m_links.find(Key{w, event.button});
        if (it != m_links.end()) {
            w = it->second;
            result = 0;
        }
        // A linked widget that refuses the focus is passed by looking up the same button from
        // there; at the eleventh lookup the focus stays where it was, though the result is still 0
        // if a link was found.
        if (n >= kMaxLookups) {
            w = m_focusedChild;
            break;
        }
        if (!w || w->acceptsFocus()) break;
    }
    if (w && w != m_focusedChild) {
        deactivate(m_focusedChild);
        m_focusedChild = w;
        activate(w);
        UiPlaySound(kMoveSound);
    }
    return result;
}

int cLayoutPage::handleEvent(const sUiEvent& event) {
    if (!m_focusedChild) return 1;
    // While a button is held the child is not asked, so its release reaches the code below that
    // ends the repeat.
    if (m_heldButton == kNoButton && m_focusedChild->handleEvent(event) == 0) return 1;
    // The child's handler may have taken the focus away.
    if (!m_focusedChild) return 1;
    const int result = navigate(event);
    cUiRepeatTimer& timer = cUiRepeatTimer::get();
    if (event.released) {
        m_heldButton = kNoButton;
        if (timer.isActive()) timer.stop();
    } else {
        m_heldButton = event.button;
        if (timer.isActive()) timer.stop();
        timer.start();
    }
    return result;
}

void cLayoutPage::update(float seconds) {
    cPageContainer::update(seconds);
    if (m_heldButton == kNoButton) return;
    if (cUiRepeatTimer::get().tick(seconds)) navigate(sUiEvent{m_heldButton, 0});
}

void cLayoutPage::refocus(float) {
    if (!m_focusedChild) return;
    cWidget* w = followChain(m_focusedChild, true);
    if (w == m_focusedChild) return;
    deactivate(m_focusedChild);
    m_focusedChild = w;
    if (w) activate(w);
}

void cLayoutPage::onFocus() {
    if (m_focusedChild) return;
    m_focusedChild = followChain(m_defaultChild, true);
    if (m_focusedChild) activate(m_focusedChild);
}

void cLayoutPage::onUnfocus() {
    if (!m_focusedChild) return;
    // onFocus starts from the default child, so this brings the selection back.
    if (m_retainSelection) m_defaultChild = m_focusedChild;
    deactivate(m_focusedChild);
    m_focusedChild = nullptr;
    cUiRepeatTimer& timer = cUiRepeatTimer::get();
    if (timer.isActive()) {
        timer.stop();
        m_heldButton = kNoButton;
    }
}

void cLayoutPage::setDefaultFocus(cWidget* widget) {
    m_defaultChild = followChain(widget, false);
    if (isFocused(this) && !m_focusedChild && m_defaultChild && m_defaultChild->acceptsFocus()) {
        m_focusedChild = m_defaultChild;
        activate(m_focusedChild);
    }
}

// Null clears the focus, and so does a widget whose chain finds no taker.
void cLayoutPage::setFocus(cWidget* widget) {
    if (widget == m_focusedChild) return;
    if (m_focusedChild) deactivate(m_focusedChild);
    m_focusedChild = widget;
    if (widget) {
        m_focusedChild = followChain(widget, true);
        if (m_focusedChild) activate(m_focusedChild);
    }
}

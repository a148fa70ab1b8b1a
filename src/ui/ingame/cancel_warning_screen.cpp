/*
 * Lends a single warning page to one owner at a time. Owners use the static calls, which reach the
 * page through g_screen and compare the caller with m_owner. Showing selects the warning overlay
 * on the page stack and may remember a spawn choice it covers; hiding brings that choice back or
 * closes the overlay.
 */
#include "ui/ingame/cancel_warning_screen.h"

#include "ui/ingame/ingame_page_maker.h"
#include "ui/ingame/ingame_page_services.h"
#include "ui/ingame_page_stack.h"

namespace {
// File scope: the one warning page while it exists; its interface is static, reached by class from any owner.
cCancelWarningScreen* g_screen = nullptr;
}  // namespace

cCancelWarningScreen::cCancelWarningScreen(const char* layoutName)
    : cIngameSubPage(layoutName, nullptr), m_cancel(this, &cCancelWarningScreen::cancel) {
    bind("Warning", &m_warning);
    bind("Cancel", &m_cancel);
    g_screen = this;
    BuildPageNow(this);
}

cCancelWarningScreen::~cCancelWarningScreen() {
    release(true);
    if (g_screen == this) g_screen = nullptr;
}

// The owner is cleared before it is told, so a call back into this page from onClosed() finds the
// warning free, and a second release tells nobody.
void cCancelWarningScreen::release(bool tell) {
    cWarningOwner* owner = m_owner;
    m_owner = nullptr;
    if (tell && owner) owner->onClosed();
}

// The base page's result is dropped on purpose of the 0: every event counts as handled here.
int cCancelWarningScreen::handleEvent(const sUiEvent& event) {
    cIngameSubPage::handleEvent(event);
    return 0;
}

void cCancelWarningScreen::show() {
    if (cIngamePageStack* stack = cIngamePageStack::get()) stack->setPauseOpen(false);
}

void cCancelWarningScreen::hide() { release(true); }

std::int32_t cCancelWarningScreen::legendFlags() { return m_owner ? m_owner->warningLegends() : 0; }

int cCancelWarningScreen::cancel() {
    if (m_owner) m_owner->onCancel(this);
    return 0;
}

// A page that exists but does not stand in the stack's warning slot is not available.
bool cCancelWarningScreen::isAvailable() {
    const cIngamePageStack* stack = cIngamePageStack::get();
    return stack && g_screen && stack->overlay(kOverlayWarning) == g_screen;
}

bool cCancelWarningScreen::isShownFor(cWarningOwner* owner) {
    return isAvailable() && owner && g_screen->m_owner == owner;
}

bool cCancelWarningScreen::isOpen() { return g_screen && g_screen->m_owner; }

std::string cCancelWarningScreen::text() { return isOpen() ? g_screen->m_warning.text() : std::string(); }

bool cCancelWarningScreen::show(cWarningOwner* owner) {
    if (!isAvailable() || !owner) return false;
    cCancelWarningScreen& page = *g_screen;
    // If A holds the warning and B asks, B gets false unless A may be displaced. When B takes
    // over, the stack and m_restore stay as A's show left them, and A gets no onClosed().
    if (page.m_owner) {
        if (page.m_owner != owner && page.m_owner->mayBeDisplaced()) page.m_owner = owner;
        return page.m_owner == owner;
    }
    page.m_owner = owner;
    page.m_restore = kNoOverlay;
    cIngamePageStack& stack = *cIngamePageStack::get();
    const int current = stack.selectedOverlay();
    // A page with a pause menu was opened from that menu and is not restored.
    const cIngameSubPage* open = stack.getSelectedOverlay();
    // A spawn choice the warning covers comes back when it goes.
    if (stack.isAnyOpen() && !stack.isPauseOpen() && stack.isOverlayOpen() &&
        (current == kOverlayWeaponSelect || current == kOverlayTeamSelect) && open && !open->pauseMenu())
        page.m_restore = current;
    stack.setPauseOpen(true);
    stack.selectOverlay(kOverlayWarning);
    stack.setOverlayOpen(true);
    return true;
}

void cCancelWarningScreen::hide(cWarningOwner* owner) {
    if (!g_screen || !owner || g_screen->m_owner != owner) return;
    cCancelWarningScreen& page = *g_screen;
    // The caller is hiding its own warning, so it is not told; with the owner already cleared, the
    // page's own hide() has nobody to tell either.
    page.release(false);
    cIngamePageStack* stack = cIngamePageStack::get();
    if (!stack) return;
    // Covering the weapon choice stored 6, which is selected again below; kNoOverlay, 10, lies
    // past the last slot and means nothing was covered.
    if (page.m_restore == kNoOverlay) {
        stack->setPauseOpen(false);
        stack->setOverlayOpen(false);
        return;
    }
    stack->selectOverlay(page.m_restore);
    stack->setOverlayOpen(true);
    if (auto request = GetIngamePageServices().setPauseRequest) request(0);
}

// A displaced owner no longer matches, so its late text is ignored. Null clears the text.
void cCancelWarningScreen::setText(const char* text, cWarningOwner* owner) {
    if (g_screen && owner && g_screen->m_owner == owner) g_screen->m_warning.setText(text ? text : "");
}

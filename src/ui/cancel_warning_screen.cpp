/*
 * Keeps track of which owner holds the one warning page and of its text, so that another owner
 * cannot change or hide it.
 */
#include "ui/cancel_warning_screen.h"

#include <cstdio>

namespace {
// File scope: the one warning page; its interface is static, reached by class from any owner.
bool g_available = false;
// Not owned, and show calls through it, so an owner has to hide the page before it is destroyed.
const cWarningOwner* g_owner = nullptr;
char g_text[256] = "";
}  // namespace

bool cCancelWarningScreen::isAvailable() { return g_available; }

bool cCancelWarningScreen::isShownFor(const cWarningOwner* owner) { return g_available && owner && g_owner == owner; }

bool cCancelWarningScreen::isOpen() { return g_available && g_owner; }

bool cCancelWarningScreen::show(const cWarningOwner* owner) {
    if (!g_available || !owner) return false;
    // The holder may call show again; another owner needs the holder's consent.
    if (g_owner && g_owner != owner && !g_owner->allowWarningTakeOver()) return false;
    g_owner = owner;
    return true;
}

void cCancelWarningScreen::hide(const cWarningOwner* owner) {
    if (g_owner == owner) {
        g_owner = nullptr;
        g_text[0] = '\0';
    }
}

void cCancelWarningScreen::setText(const char* text, const cWarningOwner* owner) {
    if (g_owner == owner) std::snprintf(g_text, sizeof g_text, "%s", text ? text : "");
}

void cCancelWarningScreen::setAvailable(bool available) {
    g_available = available;
    if (!available) g_owner = nullptr;
}

const char* cCancelWarningScreen::text() { return g_text; }

#include "ui/ingame_page_stack.h"

#include <cstdio>

namespace {
// File scope: the live page stack, which get() hands to callers that have none at hand.
cIngamePageStack* g_current = nullptr;
// File scope: what each frame of the pages runs besides its clock (the
// online front end's pending error), installed by the program.
void (*g_frameHook)() = nullptr;
}  // namespace

void cIngamePageStack::setFrameHook(void (*hook)()) { g_frameHook = hook; }

cIngamePageStack::cIngamePageStack() { g_current = this; }

cIngamePageStack::~cIngamePageStack() {
    if (g_current == this) g_current = nullptr;
}

cIngamePageStack* cIngamePageStack::get() { return g_current; }

void cIngamePageStack::setPauseOpen(bool open) { m_pauseOpen = open; }

int cIngamePageStack::isPauseOpen() const { return m_pauseOpen ? 1 : 0; }

bool cIngamePageStack::isOverlayOpen() const { return m_overlayOpen; }

void cIngamePageStack::setOverlayOpen(bool open) { m_overlayOpen = open; }

void cIngamePageStack::setErrorText(const char* key) { std::snprintf(m_errorText, sizeof m_errorText, "%s", key ? key : ""); }

void cIngamePageStack::update(float seconds) {
    m_seconds += seconds;
    if (g_frameHook) g_frameHook();
}

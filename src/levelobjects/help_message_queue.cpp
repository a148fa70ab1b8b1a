/*
 * Keeps the last help text asked for, a count of requests and a lent font in file-level state that
 * the static calls share.
 */
#include "levelobjects/help_message_queue.h"

namespace {
Font* g_font = nullptr;
GodID g_current;
int g_displayed = 0;
}  // namespace

void HelpMessageQueue::LevelStart() {
    g_current = GodID{};
    g_displayed = 0;
}
// Forgets the text but keeps the count, which LevelStart and LevelStop set back to zero.
void HelpMessageQueue::LevelClear() { g_current = GodID{}; }
void HelpMessageQueue::LevelStop() {
    g_font = nullptr;
    g_current = GodID{};
    g_displayed = 0;
}
void HelpMessageQueue::SetFont(Font* font) { g_font = font; }
Font* HelpMessageQueue::GetFont() { return g_font; }
void HelpMessageQueue::Update(float) {}
void HelpMessageQueue::Draw(RwCamera*) {}
const void* HelpMessageQueue::GetCurrent() { return nullptr; }

void HelpMessageQueue::DisplayHelpMessage(GodID text) {
    // A none id leaves both the current text and the count as they were.
    if (text.IsNone()) return;
    g_current = text;
    ++g_displayed;
}
GodID HelpMessageQueue::CurrentHelpMessage() { return g_current; }
void HelpMessageQueue::ClearQueue() { g_current = GodID{}; }
int HelpMessageQueue::DisplayedCount() { return g_displayed; }

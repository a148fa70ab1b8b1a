#include "levelobjects/help_message_queue.h"

namespace {
Font* g_font = nullptr;
}  // namespace

void HelpMessageQueue::LevelStart() {}
void HelpMessageQueue::LevelClear() {}
void HelpMessageQueue::LevelStop() { g_font = nullptr; }
void HelpMessageQueue::SetFont(Font* font) { g_font = font; }
Font* HelpMessageQueue::GetFont() { return g_font; }
void HelpMessageQueue::Update(float) {}
void HelpMessageQueue::Draw(RwCamera*) {}
const void* HelpMessageQueue::GetCurrent() { return nullptr; }

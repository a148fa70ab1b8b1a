#include "shell/hud_messages.h"

#include "shell/display_manager.h"
#include "shell/hud.h"

#include <cstdio>

namespace {

// File scope: the last message is kept whether or not a HUD exists (tests and the log read it).
char g_lastMessage[256] = "";
int g_lastKind = -1;
int g_count = 0;
float g_scrollTime = 0.0f;

}  // namespace

int HudMessageElement(int kind) {
    static const int kElements[8] = {2, 15, 16, 17, 27, -1, 129, 9};
    return kind >= 0 && kind < 8 ? kElements[kind] : -1;
}

void HudShowMessage(const char* text, int kind) {
    std::snprintf(g_lastMessage, sizeof g_lastMessage, "%s", text ? text : "");
    g_lastKind = kind;
    ++g_count;
    Hud* hud = DisplayManager::Get().GetHud();
    const int element = HudMessageElement(kind);
    // The text is data: it is copied, never used as a format.
    if (hud && text && element >= 0) hud->SetElementText(element, text);
}

void HudSetSubtitleScrollTime(float time) {
    g_scrollTime = time;
    if (Hud* hud = DisplayManager::Get().GetHud()) hud->SetSubtitleScrollTime(time);
}

const char* HudLastMessage() { return g_lastMessage; }
int HudLastMessageKind() { return g_lastKind; }
int HudMessageCount() { return g_count; }
float HudSubtitleScrollTime() { return g_scrollTime; }

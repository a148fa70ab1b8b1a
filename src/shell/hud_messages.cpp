#include "shell/hud_messages.h"

#include <cstdio>

namespace {

char g_lastMessage[256] = "";
int g_lastKind = -1;
int g_count = 0;
float g_scrollTime = 0.0f;

}  // namespace

void HudShowMessage(const char* text, int kind) {
    std::snprintf(g_lastMessage, sizeof g_lastMessage, "%s", text ? text : "");
    g_lastKind = kind;
    ++g_count;
}

void HudSetSubtitleScrollTime(float time) { g_scrollTime = time; }

const char* HudLastMessage() { return g_lastMessage; }
int HudLastMessageKind() { return g_lastKind; }
int HudMessageCount() { return g_count; }
float HudSubtitleScrollTime() { return g_scrollTime; }

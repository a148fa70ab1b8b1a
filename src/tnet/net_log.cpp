#include "tnet/net_log.h"


namespace {
// File scope: a hook installed once by the game.
NetLogHandler g_handler = nullptr;
}  // namespace

void SetNetLogHandler(NetLogHandler handler) { g_handler = handler; }
NetLogHandler GetNetLogHandler() { return g_handler; }

void NetLog(const char* text) {
    if (g_handler && text) g_handler(text);
}

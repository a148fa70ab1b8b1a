#include "tnet/net_log.h"


namespace {
NetLogHandler g_handler = nullptr;
}  // namespace

void SetNetLogHandler(NetLogHandler handler) { g_handler = handler; }
NetLogHandler GetNetLogHandler() { return g_handler; }

void NetLog(const char* text) {
    if (g_handler && text) g_handler(text);
}

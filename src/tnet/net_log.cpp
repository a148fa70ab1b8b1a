#include "tnet/net_log.h"

#include "core/host_log.h"

namespace {
NetLogHandler g_handler = nullptr;
int g_statusLanguage = 1;
}  // namespace

void SetNetLogHandler(NetLogHandler handler) { g_handler = handler; }
NetLogHandler GetNetLogHandler() { return g_handler; }

void NetLog(const char* text) {
    if (g_handler && text) g_handler(text);
}

void SetNetStatusLanguage(int language) {
    if (language < 0 || language > 5) {
        HostLog("%s unsupported language %d\n", "TNET:", language);
        return;
    }
    g_statusLanguage = language;
}

int GetNetStatusLanguage() { return g_statusLanguage; }

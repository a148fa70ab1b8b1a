#include "script/vm/script_debug.h"

#include "core/host_log.h"

#include <cstring>

namespace {
// The debug report switch and the last report, from any running script.
bool g_logging = false;
char g_last[128] = "";
}  // namespace

void ScriptDebugReport(const char* text) {
    if (!text) return;
    std::strncpy(g_last, text, sizeof g_last - 1);
    g_last[sizeof g_last - 1] = '\0';
    if (g_logging) HostLog("script: %s\n", text);
}

void ScriptDebugSetLogging(bool on) { g_logging = on; }
const char* ScriptDebugLastReport() { return g_last; }

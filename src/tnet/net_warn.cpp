#include "tnet/net_warn.h"

#include "core/host_log.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr std::uint64_t kFreeLines = 64;
constexpr std::uint64_t kEvery = 1024;

// File scope: a count over every warning line of the program, and a switch for tests.
std::uint64_t g_count = 0;
bool g_enabled = true;

}  // namespace

void NetWarn(const char* format, ...) {
    ++g_count;
    if (!g_enabled) return;
    if (g_count > kFreeLines && (g_count - kFreeLines) % kEvery != 0) return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (g_count > kFreeLines)
        HostLog("tnet: %s (%llu lines so far)\n", line, static_cast<unsigned long long>(g_count));
    else
        HostLog("tnet: %s\n", line);
}

std::uint64_t NetWarnCount() { return g_count; }

void NetWarnSetEnabled(bool enabled) { g_enabled = enabled; }

#include "core/host_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
std::mutex g_mutex;
std::FILE* g_file = nullptr;
}  // namespace

bool HostLogOpen(const char* path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_file) std::fclose(g_file);
    g_file = path ? std::fopen(path, "w") : nullptr;
    return !path || g_file;
}

void HostLog(const char* format, ...) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::FILE* out = g_file ? g_file : stderr;
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    std::fflush(out);
}

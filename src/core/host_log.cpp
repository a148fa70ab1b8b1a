/*
 * Formats diagnostic lines under one mutex and writes them to the chosen file or standard error,
 * showing each to the watcher first.
 */
#include "core/host_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
std::mutex g_mutex;
std::FILE* g_file = nullptr;
void (*g_watcher)(const char*) = nullptr;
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
    if (g_watcher) {
        // The watcher looks for short texts: a long line is cut for it.
        char text[1024];
        va_list copy;
        // Formatting uses up a va_list, so the watcher's text needs its own copy.
        va_copy(copy, args);
        std::vsnprintf(text, sizeof text, format, copy);
        va_end(copy);
        // Called with the mutex held, so logging from here would lock it twice.
        g_watcher(text);
    }
    std::vfprintf(out, format, args);
    va_end(args);
    std::fflush(out);
}

void HostLogSetWatcher(void (*watcher)(const char* text)) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_watcher = watcher;
}

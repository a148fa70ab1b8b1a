/*
 * Formats printf-style lines, prefixes them with "net: " and hands them to the sink or standard
 * error; only StackWarn is counted and thinned out.
 */
#include "platform/netstack/stack_log.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr std::uint64_t kFreeLines = 64;
constexpr std::uint64_t kEvery = 1024;

std::uint64_t g_count = 0;
StackLogSink g_sink = nullptr;

void Emit(const char* line) {
    if (g_sink)
        g_sink(line);
    else
        std::fprintf(stderr, "%s", line);
}

void Write(const char* format, va_list args) {
    // Longer messages are cut to 255 characters, which line holds with prefix and newline.
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    char line[300];
    std::snprintf(line, sizeof line, "net: %s\n", text);
    Emit(line);
}

}  // namespace

void SetStackLogSink(StackLogSink sink) { g_sink = sink; }
StackLogSink GetStackLogSink() { return g_sink; }

void StackWarn(const char* format, ...) {
    ++g_count;
    // Writes warnings 1 to 64, then 1088, 2112 and so on.
    if (g_count > kFreeLines && (g_count - kFreeLines) % kEvery != 0) return;
    va_list args;
    va_start(args, format);
    Write(format, args);
    va_end(args);
}

void StackLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Write(format, args);
    va_end(args);
}

std::uint64_t StackWarnCount() { return g_count; }

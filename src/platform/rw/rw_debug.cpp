/*
 * Formats each message into a fixed buffer and passes it to the sink, or to standard error without
 * one.
 */
#include "platform/rw/rw_debug.h"

#include <cstdarg>
#include <cstdio>

namespace {
RwLogSink g_sink = nullptr;
}

void RwLogSetSink(RwLogSink sink) {
    g_sink = sink;
}

void RwLogError(const char* format, ...) {
    char line[512];
    std::va_list args;
    va_start(args, format);
    // Cuts the message at 511 characters.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (g_sink != nullptr) {
        g_sink(line);
    } else {
        std::fprintf(stderr, "rw: %s\n", line);
    }
}

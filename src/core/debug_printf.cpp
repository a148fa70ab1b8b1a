/*
 * Expands the arguments locally, then hands the host log one finished string.
 */
#include "core/debug_printf.h"

#include "core/host_log.h"

#include <cstdarg>
#include <cstdio>

void DebugPrintf(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 1023 characters plus the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    HostLog("%s%s", buffer, "\n");
}

#pragma once
// Diagnostic lines of the network stack stand-ins (sockets, the random
// source, the matchmaking kit). Peers can send any amount of bad data, so
// after the first lines only every 1024th is written. They go to standard
// error until the game gives a sink (its own log).

#include <cstdint>

using StackLogSink = void (*)(const char* line);

void SetStackLogSink(StackLogSink sink);
StackLogSink GetStackLogSink();
void StackWarn(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One line always written (state changes worth a line each).
void StackLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::uint64_t StackWarnCount();

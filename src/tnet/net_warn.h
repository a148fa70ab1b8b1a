#pragma once
// Diagnostic lines of the network library about refused input and
// refused requests. Peers can send any amount of bad data, so after the
// first lines only every 1024th is written, with the count in between.

#include <cstdint>

void NetWarn(const char* format, ...) __attribute__((format(printf, 1, 2)));
// How many lines were asked for (written or not).
std::uint64_t NetWarnCount();
// Off: nothing is written (the fuzz harnesses and floods in tests).
void NetWarnSetEnabled(bool enabled);

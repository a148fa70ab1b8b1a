#pragma once
// Development messages: formatted into a 1024-byte buffer and printed with
// a trailing newline. Texts from data are passed as arguments, never as the format.

void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

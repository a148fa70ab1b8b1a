#pragma once
// The engine's log: one line per problem (malformed chunks, failed reads).
// Lines go to standard error unless a sink is set.

using RwLogSink = void (*)(const char* line);

// Null puts standard error back.
void RwLogSetSink(RwLogSink sink);

// Formats one line; text from data is passed as an argument, never as the format.
void RwLogError(const char* format, ...) __attribute__((format(printf, 1, 2)));

#pragma once
// Where the program's own diagnostic lines go: standard error, or the file
// given with --log. Program output that users read (the hand-over line)
// stays on standard output.

// False (and the lines go on to standard error) when the file cannot be
// written; none goes back to standard error.
bool HostLogOpen(const char* path);
void HostLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Each text logged is also handed to the watcher (the pad stand-in's cues
// read it, as a player reads the screen); none by default. The watcher may
// not log.
void HostLogSetWatcher(void (*watcher)(const char* text));

#pragma once
// The three ordered hook lists of a game: StartList when a game (a level)
// starts, RestartList when the level restarts in place, and ShutdownList
// when the game stops, which runs its hooks in groups with a network pump
// before, between and after them. Every hook runs whatever the earlier
// ones did; no result is read.

int StartList();
void RestartList();
void ShutdownList();

// The pump the shutdown list runs between its groups: by default one pump
// of the network session (time, send, no wait); a program without a
// network session sets none.
using ShutdownPump = void (*)();
void SetShutdownPump(ShutdownPump pump);

// The names of the lists as the hook observer is told them.
constexpr const char* kStartListName = "start";
constexpr const char* kRestartListName = "restart";
constexpr const char* kShutdownListName = "shutdown";
constexpr const char* kShutdownPumpHook = "network pump";

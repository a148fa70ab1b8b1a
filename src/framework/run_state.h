#pragma once
// The run-state bit word and the flow's counters.

#include <cstdint>

enum RunStateBits : std::uint32_t {
    eRunRunning = 0x01,
    eRunQuit = 0x04,
    eRunLevelRestart = 0x08,
    eRunPaused = 0x10,
    eRunLevelEnd = 0x20,
    eRunQuitRequested = 0x40,
    eRunNextLevelRequested = 0x80,
};

extern std::uint32_t RunState;
// A pending end-of-level action for the run loop (the program's table says
// what it does; nothing in the game sets it).
extern std::uint32_t PendingEndAction;
// PendingLoadSteps, the flow's count of outstanding load steps, lives with
// the game object database (god/god_database.h), whose records count it.
extern std::uint32_t RestartCount;

inline bool GamePaused() { return (RunState & eRunPaused) != 0; }

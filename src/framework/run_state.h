#pragma once
// The run-state bit word that the run loop acts on.

#include <cstdint>

enum RunStateBit : std::uint32_t {
    eRunStateRunning = 0x01,
    eRunStateQuit = 0x04,
    eRunStateRestart = 0x08,
    eRunStatePaused = 0x10,
    eRunStateLevelEnd = 0x20,
    eRunStateQuitRequested = 0x40,
    eRunStateNextLevelRequested = 0x80,
};

extern std::uint32_t RunState;

inline bool GamePaused() { return (RunState & eRunStatePaused) != 0; }

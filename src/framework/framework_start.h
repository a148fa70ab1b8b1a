#pragma once
// The framework of a game: its cameras, events, commands and resource
// handlers from FrameworkStart to FrameworkStop, its run modes, and the
// framework tick with its pre-tick, tick and post-tick events and the
// deferred deletions after them.

#include <cstdint>

class CEvent;

void FrameworkStart(unsigned width, unsigned height, unsigned rasterDepth);
void FrameworkStop();
// Once per frame from the frame tick.
void FrameworkTick();

// Running mode installs the running tick events; frozen mode clears them.
void SetRunningMode();
void SetFrozenMode();

// Framework state: set by the start command (1803), cleared by the stop
// command (1804).
bool FrameworkTickingEnabled();
void SetFrameworkTickingEnabled(bool on);
bool FrameworkSystemStarted();
void SetFrameworkSystemStarted(bool on);
// Counts every framework tick since program start; never reset.
std::uint32_t FrameworkTickCounter();

enum FrameworkEvent {
    eFwStartSystem,
    eFwStopSystem,
    eFwSetRunningMode,
    eFwSetPausedMode,
    eFwSetFrozenMode,
    eFwRunningPreTick,
    eFwRunningTick,
    eFwRunningPostTick,
    eFwPausedPreTick,
    eFwPausedTick,
    eFwPausedPostTick,
    eFwEventCount,
};
extern const char* const kFrameworkEventNames[eFwEventCount];
CEvent& FrameworkEventHandle(FrameworkEvent event);

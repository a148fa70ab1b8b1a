#pragma once
// Pause handling of the running level: the pause input of port 0 (or a
// request from the multiplayer pages) flips the pause, which opens the
// pause page, sets the paused run-state bit, switches the clock to its
// paused mode and fades the sound. The frame itself goes on running.

#include <cstdint>

// The game's own view of the pause (0 or 1).
extern std::int32_t PauseState;

// The pause-request word that the multiplayer pages may set.
int GetPauseRequest();
void SetPauseRequest(int value);

// What the debug-console input toggles while paused (mpgame: the network
// debug console; none: nothing).
void SetPauseDebugConsoleToggle(void (*toggle)());
// Once per frame while the level runs.
void PauseUpdate();
// The clock side of leaving the pause: the un-pause sound fade and the
// clock mode saved when the pause began.
void PauseResumeClock();
// Start-list hook: the pause state and the pause-clock words cleared.
void ClearPauseClockWords();

constexpr int kPauseInput = 11;         // ePE_PAUSE
constexpr int kDebugConsoleInput = 3;   // toggles the network debug console while paused

// The clock read and mode saved when the pause began.
std::uint32_t PauseClockRead();
std::int32_t PauseSavedClockMode();

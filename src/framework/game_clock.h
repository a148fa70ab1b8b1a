#pragma once
// The game clock: turns the framework's millisecond clock into the frame
// time in 60 Hz units that the whole game uses, with a cap of 5 units, a
// slow-motion scale and a fixed-step mode.

#include <cstdint>

enum ClockModeValue : std::int32_t {
    eClockNormal = 0,
    eClockFixedStep = 1,
    eClockScaled = 2,
    eClockPaused = 6,
};

constexpr float kClockFrameMs = 16.666666f;
constexpr float kClockFrameTimeCap = 5.0f;
constexpr float kClockFixedStep = 0.2f;
constexpr float kClockNormalMultiplier = 1.0f;

// This frame's time in 60 Hz frames (capped), and the sum since the reset.
extern float FrameTime;
extern float GameTime;
extern std::uint32_t FrameCount;
extern std::int32_t GameClockMode;
extern float ClockTimeScale;

struct GameClockState {
    float rawFrameTime;
    std::uint32_t lastRead;
    std::uint32_t thisRead;
    std::uint32_t elapsed;
    float modeTimer;  // frames left in the current mode; -1 when none
};
const GameClockState& GameClock();

// Every clock value back to its initial value.
void ClockReset();
// Restart-list hook: a reset.
void ClockRestart();
// Shutdown-list hook: nothing.
void ClockShutdown();
// The first step of the frame.
void GameClockUpdate();
// The last step of the frame: nothing.
void GameClockEndFrame();
// Slow motion for the player's shock effect: mode 2 for `duration` frames.
void SetTimeScale(float scale, float duration);
// Where the clock reads its milliseconds: ReadClock unless a test gives
// its own reader (none puts ReadClock back).
using ClockReader = std::uint32_t (*)();
void SetClockReader(ClockReader reader);

// The script command "TimeScale": a scale of exactly 0.2 selects the fixed
// step for `seconds` (times 60 frames); any other scale selects mode 0.
void ScriptTimeScale(float scale, float seconds);

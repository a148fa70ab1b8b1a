/*
 * Turns millisecond readings into a frame time in 60 Hz units and adds it up as game time.
 * GameClockUpdate samples the reader at its start and end, scales the difference by the current
 * mode, and counts down the mode's timer; when that runs out, the mode returns to normal.
 * SetTimeScale and ScriptTimeScale choose the mode and the timer.
 */
#include "framework/game_clock.h"

#include "framework/framework_clock.h"
#include "framework/framework_hooks.h"

// The game clock's values, read by name by every area each frame.
float FrameTime = 1.0f;
float GameTime = 0.0f;
std::uint32_t FrameCount = 0;
std::int32_t GameClockMode = eClockNormal;
float ClockTimeScale = 1.0f;

namespace {
// The one game clock's own state and the reader it samples, driven by the frame.
GameClockState g_clock = {1.0f, 0, 0, 0, -1.0f};
ClockReader g_reader = ReadClock;
}  // namespace

// Null puts the hardware timer's clock back.
void SetClockReader(ClockReader reader) { g_reader = reader ? reader : ReadClock; }

const GameClockState& GameClock() { return g_clock; }

void ClockReset() {
    FrameTime = 1.0f;
    GameTime = 0.0f;
    FrameCount = 0;
    GameClockMode = eClockNormal;
    ClockTimeScale = 1.0f;
    g_clock = GameClockState{1.0f, 0, 0, 0, -1.0f};
}

void ClockRestart() { ClockReset(); }

void ClockShutdown() {}

void GameClockUpdate() {
    // Both readings are zero after a reset; with no earlier one to subtract, the frame counts as
    // 1.0.
    if (g_clock.lastRead == 0 && g_clock.thisRead == 0) {
        FrameTime = g_clock.rawFrameTime = 1.0f;
    } else {
        // The unsigned difference below survives a wrap: 0x10 after 0xFFFFFFF0 gives 32 ms.
        g_clock.thisRead = g_reader();
        // The millisecond clock wraps as a 32-bit value.
        g_clock.elapsed = g_clock.thisRead - g_clock.lastRead;
        float d = static_cast<float>(g_clock.elapsed) / kClockFrameMs;
        switch (GameClockMode) {
            case eClockFixedStep:
                g_clock.rawFrameTime = FrameTime = kClockFixedStep;
                break;
            case eClockScaled:
                g_clock.rawFrameTime = d * ClockTimeScale;
                // Only FrameTime is capped; rawFrameTime keeps the full length of a slow frame.
                FrameTime = g_clock.rawFrameTime > kClockFrameTimeCap ? kClockFrameTimeCap : g_clock.rawFrameTime;
                break;
            default:
                g_clock.rawFrameTime = d * kClockNormalMultiplier;
                FrameTime = g_clock.rawFrameTime > kClockFrameTimeCap ? kClockFrameTimeCap : g_clock.rawFrameTime;
                break;
        }
    }
    // A timer at zero or below never expires, so the mode holds until something sets another.
    if (g_clock.modeTimer > 0.0f &&
        (GameClockMode == eClockNormal || GameClockMode == eClockFixedStep || GameClockMode == eClockScaled)) {
        g_clock.modeTimer -= FrameTime;
        if (g_clock.modeTimer <= 0.0f) {
            g_clock.modeTimer = -1.0f;
            auto sound = GetFrameworkHooks().slowMotionSound;
            if (GameClockMode == eClockScaled && sound) sound(false);
            GameClockMode = eClockNormal;
        }
    }
    GameTime += FrameTime;
    ++FrameCount;
    // The next elapsed time spans the whole frame from here.
    g_clock.lastRead = g_reader();
}

void GameClockEndFrame() {}

void SetTimeScale(float scale, float duration) {
    GameClockMode = eClockScaled;
    if (auto sound = GetFrameworkHooks().slowMotionSound) sound(true);
    ClockTimeScale = scale;
    g_clock.modeTimer = duration;
}

void ScriptTimeScale(float scale, float seconds) {
    // Exactly 0.2 selects the fixed step; 2 seconds become 120 timer units, counted down by
    // FrameTime. Any other scale returns to normal and leaves the timer as it was.
    if (scale == 0.2f) {
        GameClockMode = eClockFixedStep;
        g_clock.modeTimer = seconds * 60.0f;
    } else {
        GameClockMode = eClockNormal;
    }
}

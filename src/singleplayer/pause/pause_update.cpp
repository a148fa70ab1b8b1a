/*
 * Decides once a frame whether the game changes between playing and paused, and carries the change
 * out. PauseUpdate flips the paused bit in RunState, then has the clock and sound follow, then the
 * HUD and, on leaving, the menus and crosshair. PauseBeginClock saves the start time and clock
 * mode that PauseResumeClock uses, so the two have to alternate.
 */
#include "singleplayer/pause/pause_update.h"

#include "singleplayer/pause/audio_pause.h"

#include "core/host_log.h"
#include "framework/framework_clock.h"
#include "framework/game_clock.h"
#include "framework/run_state.h"
#include "input/controller_input.h"
#include "render/fade.h"

namespace SinglePlayer {

namespace {

constexpr std::int32_t kClockHeld = 3;  // a mode the pause leaves as it is

// File scope: the pause is a frame hook; its words outlive every level.
PauseServices g_services;
std::int32_t g_request = 0;
float g_pausedSeconds = 0.0f;
float g_pausedTotal = 0.0f;
std::uint32_t g_pauseStart = 0;
std::int32_t g_savedClockMode = eClockNormal;

bool FadeAllowsToggle() {
    const FadeState& f = GetFadeState();
    // A press is ignored while a fade runs or has stopped short of its full length.
    return !f.active && f.elapsed >= f.duration;
}

}  // namespace

PauseServices& GetPauseServices() { return g_services; }
int GetPauseRequest() { return g_request; }
void SetPauseRequest(int value) { g_request = value; }
float PausedSeconds() { return g_pausedSeconds; }
float PausedTotalSeconds() { return g_pausedTotal; }

void ResetPause() {
    g_request = 0;
    g_pausedSeconds = 0.0f;
    g_pausedTotal = 0.0f;
    g_pauseStart = 0;
    g_savedClockMode = eClockNormal;
}

void PauseBeginClock() {
    // Taken before the sound is stopped, so the wait for the streams counts as paused time.
    // PauseResumeClock also reads the clock first, so its own wait is not counted.
    g_pauseStart = ReadClock();
    AudioPauseBegin();
    g_savedClockMode = GameClockMode;
    if (GameClockMode != kClockHeld) GameClockMode = eClockPaused;
}

void PauseResumeClock() {
    g_pausedTotal += static_cast<float>(ReadClock() - g_pauseStart) / 1000.0f;
    AudioPauseEnd(g_services.replayWeaponSound);
    if (GameClockMode != kClockHeld) GameClockMode = g_savedClockMode;
}

void PauseUpdate(float frameTime) {
    const bool paused = (RunState & eRunPaused) != 0;
    g_pausedSeconds = paused ? g_pausedSeconds + frameTime * kClockFrameMs / 1000.0f : 0.0f;
    if (g_services.playerBlocksPause && g_services.playerBlocksPause()) return;
    bool press = g_controllerInput.GetInputRaw(0, kPauseInput) != 0.0f;
    // A missing controller counts as a press only while playing; otherwise it would toggle the
    // pause again on later frames.
    if (!paused && PadPresent == 0) press = true;
    // A request can only leave the pause and does not wait for a fade. A press in the same frame
    // takes precedence, and if the fade refuses it, the request stays pending.
    const bool toggle = press ? FadeAllowsToggle() : (g_request != 0 && paused);
    if (!toggle) return;
    g_request = 0;
    RunState ^= eRunPaused;
    const bool nowPaused = (RunState & eRunPaused) != 0;
    HostLog(nowPaused ? "pause: the game is paused\n" : "pause: the game goes on\n");
    if (nowPaused)
        PauseBeginClock();
    else
        PauseResumeClock();
    if (g_services.hudPause) g_services.hudPause(nowPaused);
    if (!nowPaused) {
        if (g_services.closeMenus) {
            // The bit was already cleared by the toggle, so it is set again just for this call and
            // cleared afterwards.
            RunState |= eRunPaused;
            g_services.closeMenus();
            RunState &= ~eRunPaused;
        }
        if (g_services.resetCrosshair) g_services.resetCrosshair();
    }
}

}  // namespace SinglePlayer

/*
 * Runs the pause as a small state machine, stepped once per frame by PauseUpdate. The pause input
 * or a differing request word changes PauseState, and only then are the run state, pause page,
 * vibration, clock, sound and HUD brought into line. PauseState and the request are equal again
 * when the update returns, so a request takes effect once.
 */
#include "game/pause_update.h"

#include "audio/audio_layer.h"
#include "framework/framework_clock.h"
#include "framework/game_clock.h"
#include "framework/run_state.h"
#include "input/controller_input.h"
#include "shell/display_manager.h"
#include "shell/menus.h"
#include "ui/ingame_page_stack.h"

// File scope: the console's pause word, a global the pause hooks set and tests read.
std::int32_t PauseState = 0;

namespace {
// File scope: the pause update is a plain frame hook; its request, clock and input outlive every level.
std::int32_t g_pauseRequest = 0;
std::uint32_t g_pauseClockRead = 0;
std::int32_t g_savedClockMode = eClockNormal;
// The debug-console input while paused, remembered across levels.
bool g_consoleInputSeen = false;
float g_consoleInput = 0.0f;
void (*g_toggleDebugConsole)() = nullptr;
}  // namespace

void SetPauseDebugConsoleToggle(void (*toggle)()) { g_toggleDebugConsole = toggle; }

int GetPauseRequest() { return g_pauseRequest; }
void SetPauseRequest(int value) { g_pauseRequest = value; }
std::uint32_t PauseClockRead() { return g_pauseClockRead; }
std::int32_t PauseSavedClockMode() { return g_savedClockMode; }

// Resets the words only: the live clock mode, the run-state bit and the remembered console input
// stay as they are.
void ClearPauseClockWords() {
    PauseState = 0;
    g_pauseRequest = 0;
    g_pauseClockRead = 0;
    g_savedClockMode = eClockNormal;
}

void PauseResumeClock() {
    AudioPauseEnd();
    GameClockMode = g_savedClockMode;
}

void PauseUpdate() {
    if (PauseState) {
        float v = g_controllerInput.GetInputRaw(0, kDebugConsoleInput);
        // The first reading is only stored, so a button already held then does not count as a
        // press. After that a step from 0.0 to 1.0 toggles, while 1.0 followed by 1.0 does not.
        if (!g_consoleInputSeen)
            g_consoleInputSeen = true;
        else if (g_consoleInput == 0.0f && v != 0.0f)
            if (g_toggleDebugConsole) g_toggleDebugConsole();
        g_consoleInput = v;
    }

    cIngamePageStack* stack = cIngamePageStack::get();
    // An open overlay blocks the input from starting a pause but not from ending one.
    bool readPause = PauseState || !stack || !stack->isOverlayOpen();
    float pauseInput = readPause ? g_controllerInput.GetInputRaw(0, kPauseInput) : 0.0f;
    // The input wins over a waiting request, which is overwritten with the new state.
    if (pauseInput != 0.0f) {
        PauseState = PauseState ? 0 : 1;
        g_pauseRequest = PauseState;
    } else if (g_pauseRequest != PauseState) {
        PauseState = g_pauseRequest;
    } else {
        return;
    }

    MenuClosedFlag = 0;
    if (PauseState)
        RunState |= eRunPaused;
    else
        RunState &= ~eRunPaused;
    if (stack) stack->setPauseOpen(PauseState != 0);
    g_controllerInput.ResetAllVibration(false);

    if (PauseState) {
        g_pauseClockRead = ReadClock();
        AudioPauseBegin();
        // The mode must be saved before it is overwritten, or the resume would restore the paused
        // mode.
        g_savedClockMode = GameClockMode;
        GameClockMode = eClockPaused;
    } else {
        PauseResumeClock();
    }

    if (Hud* hud = DisplayManager::Get().GetHud()) {
        if (PauseState) {
            hud->Pause();
        } else {
            hud->Unpause();
            hud->SetCrosshairMode(0);
        }
    }
    // Drops a request made during the calls above, which would otherwise flip the pause next
    // frame.
    g_pauseRequest = PauseState;
}

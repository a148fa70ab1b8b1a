#pragma once
// The single-player pause: the pause button, a missing controller or the
// pause menu's request toggle the game between playing and paused. Entering
// pause keeps the clock, pauses the sound (audio_pause.h) and switches the
// clock to its paused mode; leaving it restores them. The HUD and the menus
// follow through the services.

#include <cstdint>

namespace SinglePlayer {

constexpr int kPauseInput = 11;

struct PauseServices {
    // True while the local player may not pause: its camera in mode 1 or
    // its health at 0 (none: no player, nothing blocks).
    bool (*playerBlocksPause)() = nullptr;
    void (*hudPause)(bool paused) = nullptr;
    // Every menu closed (run with the paused bit set).
    void (*closeMenus)() = nullptr;
    // The crosshair back to mode 0 when the player's weapon allows it.
    void (*resetCrosshair)() = nullptr;
    // The weapon's pending sound played again after the pause.
    void (*replayWeaponSound)() = nullptr;
};
PauseServices& GetPauseServices();

// The pause menu's request to leave the pause; cleared at every toggle.
int GetPauseRequest();
void SetPauseRequest(int value);
// Seconds in the pause so far (0 while playing) and in all pauses.
float PausedSeconds();
float PausedTotalSeconds();

// Once a frame, with the frame time in 60 Hz units.
void PauseUpdate(float frameTime);
void PauseBeginClock();
void PauseResumeClock();
// Playing, every word cleared (the start list, tests).
void ResetPause();

}  // namespace SinglePlayer

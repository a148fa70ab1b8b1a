#pragma once
// The in-game HUD. (Placeholder until the HUD, front end and saves are built.)

class Hud {
public:
    // Shows or hides the crosshair elements by mode (2 on a mounted weapon, 0 normal).
    void SetCrosshairMode(int mode) { m_crosshairMode = mode; }
    // Shows the pause root.
    void Pause() { m_paused = true; }
    // Hides the pause root and clears the objective blink state.
    void Unpause() { m_paused = false; }

    int m_crosshairMode = 0;
    bool m_paused = false;
};

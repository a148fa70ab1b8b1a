#pragma once
// What the HUD asks of the areas above and beside it: the screen effects'
// motion blur, started on a hit and on entering or leaving a vehicle.
// Installed by the game; a field left empty does nothing.

struct HudServices {
    // Alpha 0..255, frames held, frames of fade.
    void (*startMotionBlur)(int alpha, int duration, int fadeTime) = nullptr;
};

const HudServices& GetHudServices();
void SetHudServices(const HudServices& services);

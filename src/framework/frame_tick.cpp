/*
 * Runs one frame; the clock goes first, so the network update and the fades get this frame's
 * FrameTime.
 */
#include "framework/frame_tick.h"

#include "core/controller_input.h"
#include "core/network_front_end_hooks.h"
#include "framework/game_clock.h"
#include "render/fade.h"
#include "render/frame_renderer.h"

void GameFrameTick() {
    ClockUpdate();
    g_controllerInput.Update();
    NetworkFrontEndUpdate(FrameTime);
    g_controllerInput.UpdateVibration();
    UpdateFade(FrameTime);
    RenderFrame(0);
}

#include "framework/frame_tick.h"

#include "core/network_front_end_hooks.h"
#include "framework/game_clock.h"
#include "render/fade.h"
#include "render/frame_renderer.h"

void GameFrameTick() {
    ClockUpdate();
    NetworkFrontEndUpdate(FrameTime);
    UpdateFade(FrameTime);
    RenderFrame(0);
}

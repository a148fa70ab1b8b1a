#include "render/frame_renderer.h"

#include "framework/render_events.h"
#include "platform/gs/gs_display.h"

void RendererInit() {}
void RendererLevelStart() {}
void RendererLevelEnd() {}

void RenderFrame(int) {
    // After the projectiles and before the view model.
    SendRenderEvents();
    GsPresentFrame();
}

/*
 * Points the renderer's shrimp hook at the static draw call, keeping the other hooks.
 */
#include "game/shrimp_wiring.h"

#include "levelobjects/scenery/shrimps.h"
#include "render/renderer_hooks.h"

void InstallShrimpWiring() {
    RendererHooks hooks = GetRendererHooks();
    hooks.renderShrimps = [](RwCamera* camera) { Shrimps::Render(camera); };
    SetRendererHooks(hooks);
}

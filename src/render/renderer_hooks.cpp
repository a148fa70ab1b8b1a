#include "render/renderer_hooks.h"

namespace {
// File scope: a hook table installed once at start-up.
RendererHooks g_hooks;
}

RendererHooks& GetRendererHooks() { return g_hooks; }
void SetRendererHooks(const RendererHooks& hooks) { g_hooks = hooks; }

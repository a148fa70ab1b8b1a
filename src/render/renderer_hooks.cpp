#include "render/renderer_hooks.h"

namespace {
RendererHooks g_hooks;
}

RendererHooks& GetRendererHooks() { return g_hooks; }
void SetRendererHooks(const RendererHooks& hooks) { g_hooks = hooks; }

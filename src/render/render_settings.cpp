#include "render/render_settings.h"

namespace {
RenderSettings g_settings;
}

RenderSettings& GetRenderSettings() { return g_settings; }

void ResetRenderSettings() { g_settings = RenderSettings{}; }

#include "render/render_settings.h"

namespace {
// File scope: the one settings record, set by the level and read by every pass.
RenderSettings g_settings;
}

RenderSettings& GetRenderSettings() { return g_settings; }

void ResetRenderSettings() { g_settings = RenderSettings{}; }

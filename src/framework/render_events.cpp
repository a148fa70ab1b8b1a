/*
 * Holds the render events and the flag that gates them. Registration ties each event to its name,
 * and SendRenderEvents then runs once a frame, doing nothing until SetRenderEnabled(true) because
 * the flag starts false.
 */
#include "framework/render_events.h"

#include "framework/cevent.h"

namespace {
// The framework's render events and cameras, one set per program, sent by the frame.
RwCamera* g_directorsCamera = nullptr;
bool g_renderEnabled = false;
CEvent g_doRender;
CEvent g_preShowRaster;
CEvent g_doRenderDirectors;
}  // namespace

RwCamera* GetMainCamera() { return MainCamera(); }
RwCamera* GetDirectorsCamera() { return g_directorsCamera; }
void SetDirectorsCamera(RwCamera* camera) { g_directorsCamera = camera; }

void RegisterRenderEvents() {
    g_doRender.Register(kMsgDoRender, "RwCamera*");
    g_preShowRaster.Register(kMsgPreShowRaster, "RwCamera*");
    g_doRenderDirectors.Register(kMsgDoRenderDirectorsCamera, "RwCamera*");
}

void UnregisterRenderEvents() {
    g_doRender.Unregister();
    g_preShowRaster.Unregister();
    g_doRenderDirectors.Unregister();
}

void SetRenderEnabled(bool on) { g_renderEnabled = on; }
bool RenderEnabled() { return g_renderEnabled; }

void SendRenderEvents() {
    if (!g_renderEnabled) return;
    // The camera is fetched once, so both events carry the same pointer, passed as an integer
    // argument. An event without links is not sent.
    auto camera = reinterpret_cast<std::uintptr_t>(GetMainCamera());
    if (g_doRender.HasLinks()) g_doRender.Send(camera);
    if (g_preShowRaster.HasLinks()) g_preShowRaster.Send(camera);
}

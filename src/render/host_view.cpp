#include "render/host_view.h"

#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"

#include <cmath>

namespace {

// File scope: the host option's one view, set before the level camera exists and given up when another mover takes it.
bool g_active = false;
HostView g_view;
bool g_placed = false;
RwCamera* g_camera = nullptr;
RwMatrix g_written{};

bool Near(const RwV3d& a, const RwV3d& b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
}

}  // namespace

void SetHostView(const HostView* view) {
    g_active = view != nullptr;
    if (view) g_view = *view;
    g_placed = false;
    g_camera = nullptr;
}

bool HostViewActive() { return g_active; }

void ApplyHostView(RwCamera* camera) {
    if (!g_active || !camera) return;
    RwFrame* frame = RwCameraGetFrame(camera);
    if (!frame) return;
    RwMatrix* m = RwFrameGetMatrix(frame);
    if (g_placed && g_camera == camera &&
        (!Near(m->pos, g_written.pos) || !Near(m->at, g_written.at) || !Near(m->up, g_written.up))) {
        g_active = false;  // someone else has the camera now
        return;
    }
    constexpr float kRadians = 3.14159265f / 180.0f;
    const float yaw = g_view.yaw * kRadians;
    const float pitch = g_view.pitch * kRadians;
    const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    const RwV3d at{sy * cp, sp, cy * cp};
    const RwV3d up{-sy * sp, cp, -cy * sp};
    // right = up x at keeps the frame right-handed.
    const RwV3d right{up.y * at.z - up.z * at.y, up.z * at.x - up.x * at.z, up.x * at.y - up.y * at.x};
    m->right = right;
    m->up = up;
    m->at = at;
    m->pos = RwV3d{g_view.x, g_view.y, g_view.z};
    m->flags = rwMATRIXTYPEORTHONORMAL;
    RwFrameUpdateObjects(frame);
    g_written = *m;
    g_placed = true;
    g_camera = camera;
}

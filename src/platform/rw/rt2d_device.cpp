/*
 * Maps 2D units to raster pixels through one global device. A point goes through the transform on
 * top of the stack, then through the metric, and is flipped so that y counts down. Rt2dOpen and
 * Rt2dClose both reset the whole device, so metric, flatness, layer depth and transforms must be
 * set after opening.
 */
#include "platform/rw/rt2d_device.h"

#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_raster.h"

#include <cmath>

namespace {

constexpr int kStackDepth = 16;

// The live transform is stack[top]. The metric array is ignored until metricSet is true.
struct Device {
    RwCamera* camera = nullptr;
    RwReal metric[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    bool metricSet = false;
    RwReal flatness = 0.5f;
    RwReal layerDepth = 0.0f;
    Rt2dTransform stack[kStackDepth];
    int top = 0;
};

Device g_device;

constexpr Rt2dTransform kIdentity{{1.0f, 1.0f}, {0.0f, 0.0f}};

// Without a camera raster the size is 1 by 1, which keeps the divisions by it defined.
void RasterSize(RwReal* w, RwReal* h) {
    const RwRaster* r = g_device.camera ? RwCameraGetRaster(g_device.camera) : nullptr;
    *w = r ? static_cast<RwReal>(RwRasterGetWidth(r)) : 1.0f;
    *h = r ? static_cast<RwReal>(RwRasterGetHeight(r)) : 1.0f;
}

}  // namespace

bool Rt2dOpen(RwCamera* camera) {
    g_device = Device{};
    g_device.stack[0] = kIdentity;
    return Rt2dDeviceSetCamera(camera);
}

void Rt2dClose() {
    g_device = Device{};
    g_device.stack[0] = kIdentity;
}

RwCamera* Rt2dDeviceGetCamera() { return g_device.camera; }

bool Rt2dDeviceSetCamera(RwCamera* camera) {
    g_device.camera = camera;
    return true;
}

bool Rt2dDeviceSetMetric(RwReal x, RwReal y, RwReal width, RwReal height) {
    // Written as !(width > 0) so that NaN is refused along with zero and negatives; both sizes are
    // divisors later.
    if (!std::isfinite(x) || !std::isfinite(y) || !(width > 0.0f) || !(height > 0.0f) || !std::isfinite(width) ||
        !std::isfinite(height))
        return false;
    g_device.metric[0] = x;
    g_device.metric[1] = y;
    g_device.metric[2] = width;
    g_device.metric[3] = height;
    g_device.metricSet = true;
    return true;
}

bool Rt2dDeviceGetMetric(RwReal* x, RwReal* y, RwReal* width, RwReal* height) {
    RwReal w = 0.0f;
    RwReal h = 0.0f;
    RasterSize(&w, &h);
    if (x) *x = g_device.metricSet ? g_device.metric[0] : 0.0f;
    if (y) *y = g_device.metricSet ? g_device.metric[1] : 0.0f;
    // Worked out on each call, so the default metric follows a change of camera.
    if (width) *width = g_device.metricSet ? g_device.metric[2] : w / h;
    if (height) *height = g_device.metricSet ? g_device.metric[3] : 1.0f;
    return true;
}

bool Rt2dDeviceGetStep(RwV2d* xStep, RwV2d* yStep, RwV2d* origin) {
    RwReal w = 0.0f;
    RwReal h = 0.0f;
    RasterSize(&w, &h);
    RwReal mx = 0.0f;
    RwReal my = 0.0f;
    RwReal mw = 0.0f;
    RwReal mh = 0.0f;
    Rt2dDeviceGetMetric(&mx, &my, &mw, &mh);
    // Through the current transform: the steps are pixels of one caller unit.
    const Rt2dTransform& t = g_device.stack[g_device.top];
    // A 640 by 480 raster with the default metric gives 640 / 1.333 = 480 pixels per unit along x
    // and 480 / 1 along y.
    const RwReal sx = w / mw;
    const RwReal sy = h / mh;
    if (xStep) *xStep = RwV2d{sx * t.scale.x, 0.0f};
    if (yStep) *yStep = RwV2d{0.0f, sy * t.scale.y};
    // Subtracting from the height flips y: with that raster and an identity transform, the origin
    // is pixel (0, 480).
    if (origin) *origin = RwV2d{(t.offset.x - mx) * sx, h - (t.offset.y - my) * sy};
    return true;
}

bool Rt2dDeviceSetFlat(RwReal flatness) {
    if (!(flatness > 0.0f) || !std::isfinite(flatness)) return false;
    g_device.flatness = flatness;
    return true;
}

RwReal Rt2dDeviceGetFlat() { return g_device.flatness; }
void Rt2dSetLayerDepth(RwReal depth) { g_device.layerDepth = depth; }
RwReal Rt2dGetLayerDepth() { return g_device.layerDepth; }

bool Rt2dCTMPush() {
    // The base level takes one slot, so 15 pushes fit and the 16th is refused.
    if (g_device.top + 1 >= kStackDepth) return false;
    g_device.stack[g_device.top + 1] = g_device.stack[g_device.top];
    ++g_device.top;
    return true;
}

bool Rt2dCTMPop() {
    if (g_device.top == 0) return false;
    --g_device.top;
    return true;
}

void Rt2dCTMSetIdentity() { g_device.stack[g_device.top] = kIdentity; }

void Rt2dCTMTranslate(RwReal x, RwReal y) {
    Rt2dTransform& t = g_device.stack[g_device.top];
    // The shift is scaled first, so it counts in the caller's current units: at scale 2, a
    // translate by 3 adds 6 to the offset.
    t.offset.x += x * t.scale.x;
    t.offset.y += y * t.scale.y;
}

void Rt2dCTMScale(RwReal x, RwReal y) {
    Rt2dTransform& t = g_device.stack[g_device.top];
    // The offset is left alone, so scaling happens about the current origin.
    t.scale.x *= x;
    t.scale.y *= y;
}

const Rt2dTransform* Rt2dCTMGet() { return &g_device.stack[g_device.top]; }

RwV2d Rt2dDeviceToPixels(RwV2d point) {
    RwV2d xs{};
    RwV2d ys{};
    RwV2d origin{};
    Rt2dDeviceGetStep(&xs, &ys, &origin);
    // The y step is positive and is subtracted here: 0.25 units up from origin 480 at 480 pixels
    // per unit is row 360.
    return RwV2d{origin.x + point.x * xs.x, origin.y - point.y * ys.y};
}

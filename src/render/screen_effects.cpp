/*
 * Keeps file-wide records for the blur and the two ramps, which start calls fill and per-frame
 * updates advance by FrameTime. The ramps write straight into the render settings, fogDistance for
 * one and farClip with farClipMirror for the other, so whoever reads those sees the moving value.
 * The blur ages its amount, then draws the display buffer over the draw buffer through a quad
 * built from a camera's raster. ScreenEffectsInit clears these records, so it has to come before
 * any start call whose effect should last.
 */
#include "render/screen_effects.h"

#include "core/host_log.h"
#include "framework/game_clock.h"
#include "platform/gs/framebuffer.h"
#include "platform/rw/rp_sky_rasters.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_im2d.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_texture.h"
#include "render/render_settings.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr float kRampEpsilon = 0.0001f;
// Two triangles sharing the diagonal from corner 0, top left, to corner 2, bottom right; corner 1
// is bottom left and corner 3 top right.
constexpr RwImVertexIndex kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

MotionBlurState g_blur;
DistanceRamp g_fog;
DistanceRamp g_clip;
RwIm2DVertex g_quad[4] = {};
bool g_quadBuilt = false;

void* StateWord(std::intptr_t value) { return reinterpret_cast<void*>(value); }

// Without a camera or raster it returns before g_quadBuilt is set, so a later update can try
// again.
void BuildQuad(RwCamera* camera) {
    const RwRaster* raster = camera ? RwCameraGetRaster(camera) : nullptr;
    if (!raster) return;
    const float w = static_cast<float>(RwRasterGetWidth(raster));
    const float h = static_cast<float>(RwRasterGetHeight(raster));
    // Each pixel reads its own texel of the display raster (the size of the
    // screen): the corners address texel centres, (x + 0.5) / W.
    const float W = static_cast<float>(GsFramebuffer().Width());
    const float H = static_cast<float>(GsFramebuffer().Height());
    const float xs[4] = {0.0f, 0.0f, w, w};
    const float ys[4] = {0.0f, h, h, 0.0f};
    const float near = RwCameraGetNearClipPlane(camera);
    for (int i = 0; i < 4; ++i) {
        RwIm2DVertex& v = g_quad[i];
        v = RwIm2DVertex{};
        RwIm2DVertexSetScreenX(&v, xs[i]);
        RwIm2DVertexSetScreenY(&v, ys[i]);
        RwIm2DVertexSetScreenZ(&v, RwIm2DGetNearScreenZ());
        RwIm2DVertexSetRecipCameraZ(&v, near > 0.0f ? 1.0f / near : 1.0f);
        // On a framebuffer 640 wide, u runs from 0.5 / 640 at x = 0 to 640.5 / 640 at x = 640, one
        // texel per pixel.
        RwIm2DVertexSetU(&v, (xs[i] + 0.5f) / W, 1.0f);
        RwIm2DVertexSetV(&v, (ys[i] + 0.5f) / H, 1.0f);
        RwIm2DVertexSetIntRGBA(&v, 255, 255, 255, 255);
    }
    g_quadBuilt = true;
}

// The step is worked out from the value at the time of the call, so a ramp started during another
// carries on from where that one had got to. From 1000 to 400 over 60 frames the step is -10 a
// frame. Refused input leaves a running ramp untouched.
void StartRamp(DistanceRamp& ramp, float current, float target, float time, float* a, float* b) {
    if (!std::isfinite(target) || !std::isfinite(time)) return;
    ramp.target = target;
    if (time <= 0.0f) {
        ramp.remaining = 0.0f;
        ramp.step = 0.0f;
        *a = target;
        if (b) *b = target;
        return;
    }
    ramp.remaining = time;
    ramp.step = (target - current) / time;
}

// The last step writes the target itself, not a sum, so rounding and uneven frame times leave no
// error. With 2.5 frames left and t = 1 the value moves twice, leaving 0.5, and the third call
// sets the target.
void StepRamp(DistanceRamp& ramp, float* a, float* b) {
    const float t = FrameTime;
    if (!(ramp.remaining > kRampEpsilon)) return;
    const float r = ramp.remaining - t;
    if (r > 0.0f) {
        ramp.remaining = r;
        *a += ramp.step * t;
        if (b) *b += ramp.step * t;
    } else {
        *a = ramp.target;
        if (b) *b = ramp.target;
        ramp.step = 0.0f;
        ramp.remaining = 0.0f;
    }
}

}  // namespace

void ScreenEffectsInit(RwCamera* camera) {
    g_blur = MotionBlurState{};
    g_fog = DistanceRamp{};
    g_clip = DistanceRamp{};
    // Cleared before the build, so that when this camera has no raster yet UpdateMotionBlur builds
    // the quad later.
    g_quadBuilt = false;
    BuildQuad(camera);
}

void StartMotionBlur(int amount, float duration, float decayTime) {
    if (!std::isfinite(duration) || !std::isfinite(decayTime)) return;
    // A blur no longer than the time left is ignored even when its amount is stronger.
    if (!(duration > g_blur.remaining)) return;
    g_blur.amount = amount < 0 ? 0 : amount > 255 ? 255 : amount;
    g_blur.remaining = decayTime <= 0.0f ? 0.0f : duration;
    g_blur.decayTime = decayTime;
    if (g_blur.remaining > 0.0f)
        HostLog("motion blur: %d for %.0f frames, fading over the last %.0f\n", g_blur.amount, g_blur.remaining,
                decayTime);
}

// Zeroing the time left also lets the next StartMotionBlur through with any finite duration above
// 0.
void EndMotionBlur() { g_blur = MotionBlurState{}; }

void UpdateMotionBlur(RwCamera* camera) {
    const float t = FrameTime;
    if (g_blur.remaining > kMotionBlurLongest) g_blur.remaining = kMotionBlurLongest;
    if (g_blur.remaining == 0.0f) {
        g_blur.amount = 0;
    } else {
        // Taking amount / remaining per frame spreads the rest evenly over the time left: at t =
        // 1, 100 with 10 frames left goes to 90, then 90 with 9 left to 80. This needs the time as
        // it was before the subtraction below.
        if (g_blur.remaining < g_blur.decayTime) {
            const float amount = static_cast<float>(g_blur.amount);
            const float next = std::floor(amount - amount / g_blur.remaining * t);
            g_blur.amount = next <= 0.0f ? 0 : static_cast<int>(next);
        }
        g_blur.remaining -= t;
        if (g_blur.remaining <= 0.0f) {
            g_blur.remaining = 0.0f;
            g_blur.amount = 0;
        }
    }
    // The time above has run on even when there is no camera to draw into.
    if (g_blur.amount == 0 || !camera) return;
    // A camera the start hook did not see (the level camera comes later).
    if (!g_quadBuilt) BuildQuad(camera);
    if (!RwCameraBeginUpdate(camera)) return;
    DrawMotionBlurOverlay(g_blur.amount);
    RwCameraEndUpdate(camera);
}

// Blends by vertex alpha: an amount of 128 gives about half old picture and half new.
void DrawMotionBlurOverlay(int amount) {
    if (!g_quadBuilt) return;
    RwRaster* draw = RpSkyGetDrawBufferRaster();
    RwRaster* display = draw ? RpSkyGetDisplayBufferRaster() : nullptr;
    if (!draw || !display) return;
    // The console samples a pixel at its whole screen coordinates, this
    // rasteriser half a pixel on (at the pixel's centre): drawn half a
    // pixel on, pixel x still meets texel x's centre and the blurred
    // picture does not creep a pixel a frame.
    RwIm2DVertex quad[4];
    for (int i = 0; i < 4; ++i) {
        quad[i] = g_quad[i];
        RwIm2DVertexSetScreenX(&quad[i], g_quad[i].x + 0.5f);
        RwIm2DVertexSetScreenY(&quad[i], g_quad[i].y + 0.5f);
        RwIm2DVertexSetIntRGBA(&quad[i], 255, 255, 255, amount);
    }
    RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, StateWord(rwFILTERNEAREST));
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, StateWord(0));
    // The overlay has to cover the frame whatever its depth, and must not write its own depth over
    // the scene's.
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, StateWord(0));
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, StateWord(0));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, StateWord(1));
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, display);
    RwRenderStateSet(rwRENDERSTATESRCBLEND, StateWord(rwBLENDSRCALPHA));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, StateWord(rwBLENDINVSRCALPHA));
    RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, quad, 4, kQuadIndices, 6);
    // The filter stays nearest.
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, StateWord(0));
    // These are fixed values, not the ones found on entry, so a caller that needs others must set
    // them again.
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, StateWord(1));
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, StateWord(1));
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, StateWord(0));
    RwRenderStateSet(rwRENDERSTATESRCBLEND, StateWord(rwBLENDSRCALPHA));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, StateWord(rwBLENDINVSRCALPHA));
}

void RampFogDistance(float target, float time) {
    RenderSettings& s = GetRenderSettings();
    StartRamp(g_fog, s.fogDistance, target, time, &s.fogDistance, nullptr);
}

// Both far clips move by the step worked out from farClip; the final step sets both to the target.
void RampClipDistance(float target, float time) {
    RenderSettings& s = GetRenderSettings();
    StartRamp(g_clip, s.farClip, target, time, &s.farClip, &s.farClipMirror);
}

void UpdateFogRamp() { StepRamp(g_fog, &GetRenderSettings().fogDistance, nullptr); }

void UpdateClipRamp() {
    RenderSettings& s = GetRenderSettings();
    StepRamp(g_clip, &s.farClip, &s.farClipMirror);
}

const MotionBlurState& GetMotionBlur() { return g_blur; }
const DistanceRamp& GetFogRamp() { return g_fog; }
const DistanceRamp& GetClipRamp() { return g_clip; }
const RwIm2DVertex* MotionBlurQuad() { return g_quadBuilt ? g_quad : nullptr; }

/*
 * Runs one screen fade and decides whether the display waits for the vertical blank. StartFade
 * fills the shared fade state, UpdateFade advances it and fires the completion callback, and
 * DrawFade turns the progress into the alpha of a black quad drawn in a camera update of its own.
 * Frame pacing reads the same state: while a fade is active the wait is forced on, otherwise it
 * follows the mean of the recorded frame times.
 */
#include "render/fade.h"

#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_im2d.h"
#include "platform/rw/rw_render_state.h"

#include <cstdint>

// File scope: the console's flag, read by the shell and the frame; no object owns it.
int FadeHidden = 0;

namespace {

constexpr float kMillisecondsPerFrame = 16.666666f;
constexpr float kScreenWidth = 512.0f;
constexpr float kScreenHeight = 448.0f;

// File scope: the one screen fade and flip pacing of the display, driven through free functions.
FadeState g_fade;
FramePacing g_pacing;
int g_flipWait = 1;

// With a duration of 30 and 7.5 elapsed, a fade in gives 1 - 0.25 = 0.75 and a fade out 0.25. The
// results are clamped because the last step can carry elapsed past the duration. A kind other than
// 0 or 1 gives 0.
float Opacity() {
    // A fade of no length is over at once: a fade in shows nothing, a fade
    // out full black (the division would give no number at all).
    if (g_fade.duration <= 0.0f) return g_fade.kind == 1 ? 1.0f : 0.0f;
    if (g_fade.kind == 0) {
        const float o = 1.0f - g_fade.elapsed / g_fade.duration;
        return o < 0.0f ? 0.0f : o;
    }
    if (g_fade.kind == 1) {
        const float o = g_fade.elapsed / g_fade.duration;
        return o > 1.0f ? 1.0f : o;
    }
    return 0.0f;
}

// One shot: the slot is emptied before the call, so a callback that sets the
// next one (a fade chained on this one) keeps it.
void Fire(FadeCallback& slot) {
    FadeCallback callback = slot;
    slot = nullptr;
    if (callback) callback();
}

}  // namespace

// Drops a running fade without firing its callback. The pacing deltas and the flip wait are not
// touched.
void ResetFades() {
    g_fade.active = 0;
    g_fade.kind = 0;
    g_fade.elapsed = 0;
    g_fade.duration = 0;
    g_fade.visible = 0;
    FadeHidden = 0;
}

// A fade that is replaced does not fire its callback; the callback stays in its slot until a fade
// of that kind completes.
void StartFade(int kind, float seconds) {
    g_fade.kind = kind;
    g_fade.active = 1;
    g_fade.visible = 1;
    g_fade.elapsed = 0;
    // Half a second becomes 500 / 16.666666, about 30 frames.
    g_fade.duration = seconds * 1000.0f / kMillisecondsPerFrame;
    FadeHidden = 0;
    g_flipWait = 1;
    // Frame times measured before the fade drop out of the rolling mean.
    for (float& d : g_pacing.deltas) d = 0;
}

// A kind other than 0 or 1 changes neither slot.
void SetFadeCallback(FadeCallback callback, int kind) {
    if (kind == 0)
        g_fade.fadeInDone = callback;
    else if (kind == 1)
        g_fade.fadeOutDone = callback;
}

// With a duration of 30 and steps of 1, the 30th call fires the callback and leaves the fade
// active, so that frame is still drawn at the final opacity. The 31st call switches a fade in off.
void UpdateFade(float frameTime) {
    if (!g_fade.active) return;
    if (g_fade.elapsed < g_fade.duration) {
        // frameTime must be in 60 Hz frames, the unit of duration.
        g_fade.elapsed += frameTime;
        if (g_fade.visible && g_fade.elapsed >= g_fade.duration) {
            if (g_fade.kind == 0)
                Fire(g_fade.fadeInDone);
            else if (g_fade.kind == 1)
                Fire(g_fade.fadeOutDone);
        }
        // The callback may have started another fade, so nothing below may touch the state in this
        // call.
        return;
    }
    // Takes off the overshoot of the last step: 30.4 of 30 becomes 30.
    if (g_fade.visible) g_fade.elapsed = g_fade.duration;
    // A finished fade out holds black until the next start or reset.
    if (g_fade.kind == 0) {
        g_fade.active = 0;
        g_fade.visible = 0;
    }
}

float FadeAlpha() {
    if (!g_fade.active || !g_fade.visible) return 0.0f;
    return Opacity();
}

// Opens its own camera update, so it must be called outside one. The tests that can return early
// come before the update opens, so none of them leaves it open.
void DrawFade(RwCamera* camera) {
    if (!g_fade.active || FadeHidden) return;
    const float opacity = Opacity();
    if (opacity == 0.0f || !g_fade.visible) return;
    if (!camera || !RwCameraBeginUpdate(camera)) return;

    // Each state changed below is listed here; a new change needs an entry, and the array size and
    // both loops must grow with it.
    static const RwRenderState kSaved[7] = {rwRENDERSTATESRCBLEND,       rwRENDERSTATEDESTBLEND,
                                            rwRENDERSTATEVERTEXALPHAENABLE, rwRENDERSTATEZWRITEENABLE,
                                            rwRENDERSTATEZTESTENABLE,    rwRENDERSTATEFOGENABLE,
                                            rwRENDERSTATETEXTURERASTER};
    std::uintptr_t saved[7];
    for (int i = 0; i < 7; ++i) saved[i] = RwRenderStateValue(kSaved[i]);
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void*>(std::uintptr_t{rwBLENDSRCALPHA}));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void*>(std::uintptr_t{rwBLENDINVSRCALPHA}));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, reinterpret_cast<void*>(std::uintptr_t{1}));
    // A null value means 0 here. With depth writing and testing off, the quad covers everything
    // already drawn and leaves the depth buffer as it was.
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, nullptr);
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, nullptr);
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, nullptr);
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);

    const float nearPlane = RwCameraGetNearClipPlane(camera);
    // A near plane of 0.5 gives 2; a near plane of 0 falls back to 1 instead of dividing by zero.
    const float recipZ = nearPlane != 0.0f ? 1.0f / nearPlane : 1.0f;
    // The corners run top left, bottom left, bottom right, top right, so the fan's triangles 0-1-2
    // and 0-2-3 fill the screen.
    const float xs[4] = {0, 0, kScreenWidth, kScreenWidth};
    const float ys[4] = {0, kScreenHeight, kScreenHeight, 0};
    const float us[4] = {0, 0, 1, 1};
    const float vs[4] = {0, 1, 1, 0};
    RwIm2DVertex quad[4] = {};
    for (int i = 0; i < 4; ++i) {
        RwIm2DVertexSetScreenX(&quad[i], xs[i]);
        RwIm2DVertexSetScreenY(&quad[i], ys[i]);
        RwIm2DVertexSetScreenZ(&quad[i], RwIm2DGetNearScreenZ());
        RwIm2DVertexSetRecipCameraZ(&quad[i], recipZ);
        RwIm2DVertexSetU(&quad[i], us[i], recipZ);
        RwIm2DVertexSetV(&quad[i], vs[i], recipZ);
        // The cast truncates: opacity 0.5 gives 127.5 and so alpha 127, while 1 gives 255.
        RwIm2DVertexSetIntRGBA(&quad[i], 0, 0, 0, static_cast<RwInt32>(opacity * 255.0f));
    }
    RwIm2DRenderPrimitive(rwPRIMTYPETRIFAN, quad, 4);

    for (int i = 0; i < 7; ++i) RwRenderStateSet(kSaved[i], reinterpret_cast<void*>(saved[i]));
    RwCameraEndUpdate(camera);
}

// Between the two limits, 25 and about 33.3 milliseconds, the wait keeps its last value, so a
// frame rate near one limit does not switch it back and forth.
void UpdateFramePacing(float clock) {
    if (g_fade.active) {
        g_flipWait = 1;
        return;
    }
    const float d = clock - g_pacing.lastClock;
    // Moves the deltas one place down, which drops the oldest and frees the last place for the new
    // one.
    for (int i = 0; i < 9; ++i) g_pacing.deltas[i] = g_pacing.deltas[i + 1];
    g_pacing.deltas[9] = d;
    float sum = 0;
    for (float v : g_pacing.deltas) sum += v;
    // Divides by ten for the mean and by 1000 for seconds. Ten deltas of 16 sum to 160 and give
    // 0.016, which turns the wait on; ten of 40 give 0.04, which turns it off.
    const float mean = sum * 0.0001f;
    if (mean < 0.025f)
        g_flipWait = 1;
    else if (mean > 0.033333335f)
        g_flipWait = 0;
    g_pacing.lastClock = clock;
}

int GetFlipWait() { return g_flipWait; }
// The value lasts only until UpdateFramePacing next chooses one or a fade starts.
void SetFlipWait(int wait) { g_flipWait = wait; }
const FadeState& GetFadeState() { return g_fade; }
const FramePacing& GetFramePacing() { return g_pacing; }
bool FadeRunning() { return g_fade.active != 0; }

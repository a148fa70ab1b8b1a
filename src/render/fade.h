#pragma once
// The screen fade service: a full-screen black quad whose opacity runs from
// 1 to 0 (kind 0, fade in) or from 0 to 1 (kind 1, fade out) over a time,
// with one completion callback per direction; and the frame-pacing switch of
// the display driver, which follows a rolling mean of the last ten frame
// times and is forced on while a fade runs.

#include <cstdint>

struct RwCamera;

using FadeCallback = void (*)();

struct FadeState {
    int kind = 0;
    int active = 0;   // running, or a finished fade out holding black
    int visible = 0;  // the quad may be drawn and the completion may fire
    float elapsed = 0;
    float duration = 0;  // 60 Hz frames
    FadeCallback fadeInDone = nullptr;
    FadeCallback fadeOutDone = nullptr;
};

struct FramePacing {
    float lastClock = 0;  // milliseconds
    float deltas[10] = {};  // oldest first
};

// Active, kind, elapsed, duration, visible and the hidden word become 0; the
// callbacks stay.
void ResetFades();
// Replaces a running fade at once; duration = seconds x 1000 / 16.666666.
void StartFade(int kind, float seconds);
// Kind 0 sets the fade-in callback, kind 1 the fade-out one; none clears it.
void SetFadeCallback(FadeCallback callback, int kind);
// Once per running frame, before the frame is drawn.
void UpdateFade(float frameTime);
// Once per frame, after the menus and the HUD.
void DrawFade(RwCamera* camera);
// Once per frame, right before DrawFade, with the millisecond clock.
void UpdateFramePacing(float clock);

// The suppress-draw word: set by the network-loss warning every frame it
// shows; StartFade and ResetFades clear it.
extern int FadeHidden;

// The display driver's flip wait: 1 shows a finished frame at the next
// vertical blank, 0 at once. Movie playback saves and sets it.
int GetFlipWait();
void SetFlipWait(int wait);

const FadeState& GetFadeState();
const FramePacing& GetFramePacing();
// The opacity DrawFade would draw with (0 when it would draw nothing).
float FadeAlpha();
// A fade is running or holding black.
bool FadeRunning();

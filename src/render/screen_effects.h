#pragma once
// The screen effects of the frame: motion blur (the frame on screen laid
// over the new one, held and then faded out) and the linear ramps of the
// fog distance and of the far clip. Times count 60 Hz frames.

struct RwCamera;
struct RwIm2DVertex;

struct MotionBlurState {
    int amount = 0;          // 0..255, 0 = off
    float remaining = 0.0f;  // frames left, never above 300 after an update
    float decayTime = 0.0f;  // the amount falls to 0 over the last frames
};

struct DistanceRamp {
    float remaining = 0.0f;  // runs while above 0.0001
    float step = 0.0f;       // change per frame
    float target = 0.0f;
};

constexpr float kMotionBlurLongest = 300.0f;

// Zeroes the blur and both ramps and builds the overlay quad for the
// camera's raster (the renderer's start hook).
void ScreenEffectsInit(RwCamera* camera);

// Taken only when longer than the time left: the amount kept to 0..255, the
// duration (0 when decayTime <= 0, which ends the blur at the next update).
// Non-finite times are refused.
void StartMotionBlur(int amount, float duration, float decayTime);
// A level restart's end of the blur.
void EndMotionBlur();
// Once per frame after the view model: the blur's time runs on by the frame
// time and, while an amount is left, the overlay is drawn into the camera.
void UpdateMotionBlur(RwCamera* camera);
// The overlay with the given opacity into the open camera update; nothing
// without the driver's display and draw rasters.
void DrawMotionBlurOverlay(int amount);

// With time <= 0 the value jumps to the target at once; otherwise it moves
// there linearly over time frames. Non-finite targets or times are refused.
void RampFogDistance(float target, float time);
void RampClipDistance(float target, float time);
void UpdateFogRamp();
void UpdateClipRamp();

const MotionBlurState& GetMotionBlur();
const DistanceRamp& GetFogRamp();
const DistanceRamp& GetClipRamp();
// The overlay's four vertices as built for the camera (none before).
const RwIm2DVertex* MotionBlurQuad();

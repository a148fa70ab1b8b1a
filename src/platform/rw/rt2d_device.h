#pragma once
// Stand-in for the engine's 2D toolkit device: the camera it draws into, the
// metric (the 2D units the camera's raster spans, y upwards), the pixel steps
// of one unit, the flatness, the layer depth and a stack of transforms.
// Outline fonts, paths and fills are left out.

#include "platform/rw/rw_types.h"

struct RwCamera;

// The 2D transform: p' = (p.x * scale.x + offset.x, p.y * scale.y + offset.y).
struct Rt2dTransform {
    RwV2d scale{1.0f, 1.0f};
    RwV2d offset{0.0f, 0.0f};
};

bool Rt2dOpen(RwCamera* camera);
void Rt2dClose();

RwCamera* Rt2dDeviceGetCamera();
bool Rt2dDeviceSetCamera(RwCamera* camera);
// The metric defaults to (0, 0, raster width / height, 1): one unit is the
// screen's height.
bool Rt2dDeviceSetMetric(RwReal x, RwReal y, RwReal width, RwReal height);
bool Rt2dDeviceGetMetric(RwReal* x, RwReal* y, RwReal* width, RwReal* height);
// Pixels of one unit along x and y through the current transform, and the
// pixel of the transformed origin (pixel y counts down from the raster's top).
bool Rt2dDeviceGetStep(RwV2d* xStep, RwV2d* yStep, RwV2d* origin);
bool Rt2dDeviceSetFlat(RwReal flatness);
RwReal Rt2dDeviceGetFlat();
void Rt2dSetLayerDepth(RwReal depth);
RwReal Rt2dGetLayerDepth();

// Transform stack of 16 levels; a push beyond or a pop below is refused.
bool Rt2dCTMPush();
bool Rt2dCTMPop();
void Rt2dCTMSetIdentity();
void Rt2dCTMTranslate(RwReal x, RwReal y);
void Rt2dCTMScale(RwReal x, RwReal y);
const Rt2dTransform* Rt2dCTMGet();

// A point in 2D units through the transform to raster pixels.
RwV2d Rt2dDeviceToPixels(RwV2d point);

#pragma once
// Stand-in for the 2D toolkit's brush: the four corner colours text and
// quads are drawn in (0 top left, 1 top right, 2 bottom left, 3 bottom right)
// and an optional texture.

#include "platform/rw/rw_types.h"

struct RwTexture;

struct Rt2dBrush {
    RwRGBA colour[4];
    RwTexture* texture;
};

Rt2dBrush* Rt2dBrushCreate();
bool Rt2dBrushDestroy(Rt2dBrush* brush);
Rt2dBrush* Rt2dBrushSetRGBA(Rt2dBrush* brush, const RwRGBA* c0, const RwRGBA* c1, const RwRGBA* c2, const RwRGBA* c3);
Rt2dBrush* Rt2dBrushSetTexture(Rt2dBrush* brush, RwTexture* texture);

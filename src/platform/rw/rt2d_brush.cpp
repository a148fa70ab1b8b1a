/*
 * Makes and edits brushes that start out opaque white with no texture.
 */
#include "platform/rw/rt2d_brush.h"

Rt2dBrush* Rt2dBrushCreate() {
    Rt2dBrush* brush = new Rt2dBrush{};
    for (RwRGBA& c : brush->colour) c = RwRGBA{255, 255, 255, 255};
    return brush;
}

bool Rt2dBrushDestroy(Rt2dBrush* brush) {
    delete brush;
    return brush != nullptr;
}

Rt2dBrush* Rt2dBrushSetRGBA(Rt2dBrush* brush, const RwRGBA* c0, const RwRGBA* c1, const RwRGBA* c2, const RwRGBA* c3) {
    // All four colours are required; one null leaves the brush unchanged.
    if (!brush || !c0 || !c1 || !c2 || !c3) return nullptr;
    brush->colour[0] = *c0;
    brush->colour[1] = *c1;
    brush->colour[2] = *c2;
    brush->colour[3] = *c3;
    return brush;
}

Rt2dBrush* Rt2dBrushSetTexture(Rt2dBrush* brush, RwTexture* texture) {
    if (!brush) return nullptr;
    // The pointer is stored as given, no reference is taken, and Rt2dBrushDestroy does not release
    // it.
    brush->texture = texture;
    return brush;
}

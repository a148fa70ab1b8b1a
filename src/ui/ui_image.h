#pragma once
// A named rectangle of an image file's texture, and the six-state image list
// a component shows. Image files own their images; lists point into them.

#include <cstdint>

#include "ui/widget.h"

struct RwRaster;

// The texture that images cut up: its raster and half-texel sizes. Not
// owned here; the loaded image files own their rasters.
class cUiImageFile {
public:
    explicit cUiImageFile(RwRaster* raster);
    RwRaster* raster() const { return m_raster; }
    float halfTexelU() const { return m_halfTexelU; }
    float halfTexelV() const { return m_halfTexelV; }

private:
    RwRaster* m_raster;
    float m_halfTexelU = 0.0f;
    float m_halfTexelV = 0.0f;
};

struct cUiImage {
    static constexpr int kMaxName = 43;
    char name[kMaxName + 1] = {};
    // Fractions of the texture: u left, v top, u right, v bottom.
    sUiRect uv;
    const cUiImageFile* file = nullptr;
};

class cUiImageList {
public:
    // A state without an image borrows one: disabled from normal,
    // dishighlight from disabled, highlight from normal, highlightalt from
    // highlight, pressing from highlight, else normal.
    void fill();

    const cUiImage* images[kUiStateCount] = {};
    std::int32_t filter = 0;
};

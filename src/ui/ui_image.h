#pragma once
// A named rectangle of an image file's texture, and the six-state image list
// a component shows. Image files own their images; lists point into them.

#include <cstdint>

#include "ui/widget.h"

struct RwRaster;

class cUiImageFile;

struct cUiImage {
    static constexpr int kMaxName = 43;
    char name[kMaxName + 1] = {};
    // Fractions of the texture: u left, v top, u right, v bottom.
    sUiRect uv;
    const cUiImageFile* file = nullptr;

    // Pixels: the rectangle times the file's raster size.
    void size(float* width, float* height) const;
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

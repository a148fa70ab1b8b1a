#pragma once
// One element of the HUD's fixed tree (151 at most): a textured quad, a plain
// quad, a text or an invisible group. The index is its identity; the tree
// itself (names, kinds, parents, child order, first settings) is a table.

#include "platform/rw/rw_im2d.h"

#include <cstdint>

struct RwRaster;
struct RwTexture;

constexpr int kHudElements = 151;
constexpr int kHudChildren = 40;
constexpr int kHudNameMax = 31;
constexpr int kHudTextMax = 127;

// A 2 by 2 linear transform about the element's centre (rotation, scale).
struct HudTransform {
    float m[4] = {1.0f, 0.0f, 0.0f, 1.0f};  // x' = m0 x + m1 y, y' = m2 x + m3 y
};

struct HudElement {
    char name[kHudNameMax + 1] = {};
    std::int32_t inUse = 0;
    float alpha = 0.0f;
    std::int32_t flash = 0;
    float holdMs = 0.0f;
    std::int32_t fadeDirection = 0;
    float tint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::int32_t fades = 0;
    std::int32_t storedA = 0, storedB = 0;
    std::int32_t visible = 1;
    std::int32_t textured = 0;
    std::int32_t isText = 0;
    std::int32_t group = 0;
    char text[kHudTextMax + 1] = {};
    RwV2d corners[4] = {};
    RwTexture* texture = nullptr;
    RwRaster* raster = nullptr;
    RwIm2DVertex vertices[4] = {};
    float width = 0.0f, height = 0.0f;
    std::uint64_t user = 0xFFFFFFFFu;  // first four bytes: an RGBA colour
    HudTransform transform;
    float rotation = 0.0f;
    float depth = 0.0f;
    float pivot[2] = {};
    float x = 0.0f, y = 0.0f, z = 0.0f;
    int parent = -1;
    int children[kHudChildren] = {};
    std::int32_t childCount = 0;
    std::int32_t dirty = 0;
    std::int32_t toolkit = 0;
    std::int32_t align = 0;  // toolkit texts: 0 left, 1 centre, 2 right
    std::int32_t large = 1;  // toolkit font set "zebfontl", else "zebfontn"
};

// The tree as creation builds it.
struct HudElementDef {
    const char* name;  // none: no element at this index
    bool textured, group, text, fades;
    std::int32_t storedA, storedB;
};

// Each parent's children in drawing order, ended by -1.
struct HudLink {
    int parent;
    const int* children;
};

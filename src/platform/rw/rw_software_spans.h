#pragma once
// The software renderer's span loops: what a triangle's rows hand them, and
// the loop chosen for its states. They live apart from the rest of the
// renderer so that a sanitizer build can leave their memory accesses
// unchecked (they are the bulk of every drawing test's time) while the
// renderer checks each span's memory as a whole before it runs.

#include <cstdint>

#include "platform/rw/rw_texture_sampler.h"
#include "platform/rw/rw_types.h"

namespace rw_span {

constexpr int kAttrs = 7;  // z, u, v, r, g, b, a

// The triangle's render states, read once per triangle.
struct PixelStates {
    bool zTest;
    bool zWrite;
    bool textured;
    bool blend;
    bool alphaBlend;
    RwInt32 srcBlend;
    RwInt32 dstBlend;
    std::uintptr_t alphaFunction;
    RwInt32 alphaRef;
    // Linear fog by camera depth: none before the camera's fog plane, all
    // fog colour at its far plane.
    bool fog;
    RwReal fogFar;
    RwReal fogScale;  // 1 / (far - fog plane)
    RwUInt32 fogColour[3];
};


// How a span's pixels are drawn, chosen once per triangle.
enum class TexelMode { None, Nearest, Linear };
enum class BlendMode { Opaque, Alpha, General };

// The per-pixel steps of the attributes over depth (index 0 is q), and what
// the span loop needs of the states and the texture.
struct SpanSetup {
    RwReal step[kAttrs + 1];
    const PixelStates* states;
    RwSoftwareTexels texels;
    bool zTest;
    bool zWrite;
    bool quads;  // runs may be shaded four pixels at a time
    bool wide;   // and eight
};


// Draws count pixels from screen (and depth, when the loop tests it), with
// room pixels of the row available from there for wide stores.
using SpanFunction = void (*)(const SpanSetup&, RwReal*, RwInt64, RwInt64, RwUInt8*, RwReal*);

SpanFunction ChooseSpan(TexelMode texels, BlendMode blend, bool alphaTest, bool zTest);

}  // namespace rw_span

#pragma once
// Texel look-up for the software renderer: a texture raster read at (u, v)
// by a filter mode and the two address modes. Mip-mapped modes read the base
// level (the rasters of this stand-in hold no smaller levels): the nearest
// ones point-sample it, the linear ones filter it bilinearly. Addressing and
// filtering are in integers: texel positions in 1/65536 of a texel, bilinear
// weights in 1/256 steps, so a filtered channel is exact to one step.

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/rw/rw_types.h"

struct RwRaster;

struct RwSoftwareTexture {
    const RwRaster* raster;  // null: untextured
    RwUInt32 filter;         // RwTextureFilterMode 0..6
    RwUInt32 addressU;       // RwTextureAddressMode
    RwUInt32 addressV;
};

// How an axis folds a texel index: a mask (a wrapped power-of-two size), a
// clamp, or the general address mode.
enum class RwSoftwareFold : RwUInt8 { Mask, Clamp, General };

// A usable texture made ready for many look-ups: its pixels, sizes and how
// each axis folds.
struct RwSoftwareTexels {
    const RwUInt8* pixels;
    std::ptrdiff_t stride;
    RwInt32 width;
    RwInt32 height;
    RwUInt32 addressU;
    RwUInt32 addressV;
    RwReal scaleU;  // width * 65536
    RwReal scaleV;  // height * 65536
    RwSoftwareFold foldU;
    RwSoftwareFold foldV;
};

// True when the filter mode reads the texture bilinearly (2, 4 and 6).
bool RwSoftwareFilterIsLinear(RwUInt32 filter);
// True when the raster has pixels to sample.
bool RwSoftwareTextureUsable(const RwSoftwareTexture& texture);
// The look-up set-up of a usable texture.
RwSoftwareTexels RwSoftwarePrepareTexels(const RwSoftwareTexture& texture);
// Folds a texel index into 0..size-1 by an address mode.
RwInt32 RwSoftwareAddress(RwInt32 i, RwInt32 size, RwUInt32 mode);

// A texture coordinate (0..1 across the texture) as a texel position in
// 1/65536 texel, floored, kept where the address modes fold it without
// overflow (a texel index within +-1e9).
inline std::int64_t RwSoftwareTexelFixed(RwReal t, RwReal scale) {
    constexpr RwReal kLimit = 65536.0e9f;
    RwReal f = t * scale;
    if (!(f > -kLimit)) f = -kLimit;
    if (!(f < kLimit)) f = kLimit;
    std::int64_t i = static_cast<std::int64_t>(f);
    if (static_cast<RwReal>(i) > f) --i;
    return i;
}

namespace rw_sampler_detail {
inline RwInt32 Fold(std::int64_t i, RwInt32 size, RwUInt32 mode, RwSoftwareFold fold) {
    if (fold == RwSoftwareFold::Mask) return static_cast<RwInt32>(i & (size - 1));
    if (fold == RwSoftwareFold::Clamp) return static_cast<RwInt32>(i < 0 ? 0 : i >= size ? size - 1 : i);
    return RwSoftwareAddress(static_cast<RwInt32>(i), size, mode);
}
inline RwUInt32 At(const RwSoftwareTexels& t, RwInt32 x, RwInt32 y) {
    RwUInt32 texel = 0;
    std::memcpy(&texel, t.pixels + y * t.stride + static_cast<std::ptrdiff_t>(x) * 4, 4);
    return texel;
}
}  // namespace rw_sampler_detail

// The texel (r, g, b, a from the low byte up) at a position in 1/65536
// texel (RwSoftwareTexelFixed), nearest.
inline RwUInt32 RwSoftwareFetchNearest(const RwSoftwareTexels& t, std::int64_t u, std::int64_t v) {
    using namespace rw_sampler_detail;
    return At(t, Fold(u >> 16, t.width, t.addressU, t.foldU), Fold(v >> 16, t.height, t.addressV, t.foldV));
}

// The four texel centres around the position, weighed in 1/256 steps.
inline RwUInt32 RwSoftwareFetchLinear(const RwSoftwareTexels& t, std::int64_t u, std::int64_t v) {
    using namespace rw_sampler_detail;
    const std::int64_t fu = u - 32768;
    const std::int64_t fv = v - 32768;
    const RwUInt32 wu = static_cast<RwUInt32>((fu >> 8) & 255);
    const RwUInt32 wv = static_cast<RwUInt32>((fv >> 8) & 255);
    const RwInt32 x0 = Fold(fu >> 16, t.width, t.addressU, t.foldU);
    const RwInt32 x1 = Fold((fu >> 16) + 1, t.width, t.addressU, t.foldU);
    const RwInt32 y0 = Fold(fv >> 16, t.height, t.addressV, t.foldV);
    const RwInt32 y1 = Fold((fv >> 16) + 1, t.height, t.addressV, t.foldV);
    const RwUInt32 t00 = At(t, x0, y0);
    const RwUInt32 t10 = At(t, x1, y0);
    const RwUInt32 t01 = At(t, x0, y1);
    const RwUInt32 t11 = At(t, x1, y1);
    // Across in 1/256 steps (each sum at most 65280), halved so that the
    // second, downward step fits signed 16-bit products.
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(t00)),
                                          _mm_cvtsi32_si128(static_cast<int>(t10)));
    const __m128i bottom = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(t01)),
                                             _mm_cvtsi32_si128(static_cast<int>(t11)));
    const __m128i across = _mm_set1_epi32(static_cast<int>((wu << 16) | (256 - wu)));
    const __m128i rowTop = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(top, zero), across), 1);
    const __m128i rowBottom = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(bottom, zero), across), 1);
    const __m128i down = _mm_set1_epi32(static_cast<int>((wv << 16) | (256 - wv)));
    const __m128i rows = _mm_unpacklo_epi16(_mm_packs_epi32(rowTop, zero), _mm_packs_epi32(rowBottom, zero));
    __m128i sum = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(rows, down), _mm_set1_epi32(16384)), 15);
    sum = _mm_packs_epi32(sum, zero);
    return static_cast<RwUInt32>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, zero)));
#else
    RwUInt32 out = 0;
    for (int k = 0; k < 32; k += 8) {
        const RwUInt32 top = (((t00 >> k) & 255u) * (256 - wu) + ((t10 >> k) & 255u) * wu) >> 1;
        const RwUInt32 bottom = (((t01 >> k) & 255u) * (256 - wu) + ((t11 >> k) & 255u) * wu) >> 1;
        out |= ((top * (256 - wv) + bottom * wv + 16384u) >> 15) << k;
    }
    return out;
#endif
}

// Writes the texel colour at (u, v) as four channels 0..1 into rgba.
void RwSoftwareSample(const RwSoftwareTexture& texture, RwReal u, RwReal v, RwReal rgba[4]);

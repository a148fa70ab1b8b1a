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

// True when a texture's axes can be looked up four at a time.
inline bool RwSoftwareQuadTexels(const RwSoftwareTexels& t) {
    return t.foldU != RwSoftwareFold::General && t.foldV != RwSoftwareFold::General && t.width <= 65536 &&
           t.height <= 65536;
}

// True when positions p, p + step, ... p + 7 * step of a clamped axis stay
// where 32-bit lanes hold them exactly.
inline bool RwSoftwareQuadFits(RwSoftwareFold fold, std::int64_t p, std::int64_t step) {
    constexpr std::int64_t kReach = std::int64_t{1} << 30;
    constexpr std::int64_t kStep = std::int64_t{1} << 26;
    return fold == RwSoftwareFold::Mask || (p > -kReach && p < kReach && step > -kStep && step < kStep);
}

#if defined(__SSE2__)
// Four look-ups at once, with the same figures as the ones above. Positions
// are the low 32 bits of RwSoftwareTexelFixed's: exact for masked axes of up
// to 65536 texels, and for clamped axes while positions stay within +-2^30
// (RwSoftwareQuadFits); general axes are not taken. The texels come as
// 16-bit channels, pixels 0 and 1 in lo and 2 and 3 in hi.
struct RwSoftwareTexelQuad {
    __m128i lo;
    __m128i hi;
};

namespace rw_sampler_detail {
inline __m128i FoldQuad(__m128i i, RwInt32 size, RwSoftwareFold fold) {
    if (fold == RwSoftwareFold::Mask) return _mm_and_si128(i, _mm_set1_epi32(size - 1));
    const __m128i last = _mm_set1_epi32(size - 1);
    i = _mm_andnot_si128(_mm_srai_epi32(i, 31), i);
    const __m128i over = _mm_cmpgt_epi32(i, last);
    return _mm_or_si128(_mm_andnot_si128(over, i), _mm_and_si128(over, last));
}
// The texels at four (x, y) index pairs.
inline __m128i GatherQuad(const RwSoftwareTexels& t, __m128i x, __m128i y) {
    alignas(16) RwInt32 xs[4];
    alignas(16) RwInt32 ys[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(xs), x);
    _mm_store_si128(reinterpret_cast<__m128i*>(ys), y);
    return _mm_setr_epi32(static_cast<int>(At(t, xs[0], ys[0])), static_cast<int>(At(t, xs[1], ys[1])),
                          static_cast<int>(At(t, xs[2], ys[2])), static_cast<int>(At(t, xs[3], ys[3])));
}
// (a * (256 - w) + b * w) >> 1 in 16-bit lanes: a * 256 + (b - a) * w is the
// same figure (0..65280) taken modulo 65536.
inline __m128i AcrossQuad(__m128i a, __m128i b, __m128i w) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(a, 8), _mm_mullo_epi16(_mm_sub_epi16(b, a), w)), 1);
}
// A pixel's weight, repeated over its four channels, for pixels 0 and 1
// (lo) or 2 and 3 (hi) of four 32-bit lanes.
inline __m128i SpreadLo(__m128i w) {
    const __m128i pairs = _mm_unpacklo_epi16(_mm_packs_epi32(w, w), _mm_packs_epi32(w, w));
    return _mm_unpacklo_epi32(pairs, pairs);
}
inline __m128i SpreadHi(__m128i w) {
    const __m128i pairs = _mm_unpacklo_epi16(_mm_packs_epi32(w, w), _mm_packs_epi32(w, w));
    return _mm_unpackhi_epi32(pairs, pairs);
}
// One pixel's downward step: top and bottom rows interleaved, its weight
// pair in every lane.
inline __m128i DownQuad(__m128i rows, __m128i weights) {
    return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(rows, weights), _mm_set1_epi32(16384)), 15);
}
// One row's two neighbours, side by side in memory, across in 1/256 steps
// and halved: four 32-bit channels.
inline __m128i PairAcross(const RwUInt8* at, __m128i across) {
    const __m128i both = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)), _mm_setzero_si128());
    const __m128i pairs = _mm_unpacklo_epi16(both, _mm_srli_si128(both, 8));
    return _mm_srli_epi32(_mm_madd_epi16(pairs, across), 1);
}
// Pixel I of four whose right-hand neighbours follow their left-hand ones.
template <int I>
inline __m128i PairPixel(const RwSoftwareTexels& t, const RwInt32* xs, const RwInt32* ys0, const RwInt32* ys1,
                         __m128i across, __m128i down) {
    constexpr int kLane = I * 0x55;
    const __m128i a = _mm_shuffle_epi32(across, kLane);
    const RwUInt8* column = t.pixels + static_cast<std::ptrdiff_t>(xs[I]) * 4;
    const __m128i top = PairAcross(column + ys0[I] * t.stride, a);
    const __m128i bottom = PairAcross(column + ys1[I] * t.stride, a);
    const __m128i both = _mm_packs_epi32(top, bottom);
    return DownQuad(_mm_unpacklo_epi16(both, _mm_srli_si128(both, 8)), _mm_shuffle_epi32(down, kLane));
}
}  // namespace rw_sampler_detail

[[gnu::always_inline]] inline RwSoftwareTexelQuad RwSoftwareFetchNearest4(const RwSoftwareTexels& t, __m128i u, __m128i v) {
    using namespace rw_sampler_detail;
    const __m128i x = FoldQuad(_mm_srai_epi32(u, 16), t.width, t.foldU);
    const __m128i y = FoldQuad(_mm_srai_epi32(v, 16), t.height, t.foldV);
    const __m128i texels = GatherQuad(t, x, y);
    const __m128i zero = _mm_setzero_si128();
    return RwSoftwareTexelQuad{_mm_unpacklo_epi8(texels, zero), _mm_unpackhi_epi8(texels, zero)};
}

[[gnu::always_inline]] inline RwSoftwareTexelQuad RwSoftwareFetchLinear4(const RwSoftwareTexels& t, __m128i u, __m128i v) {
    using namespace rw_sampler_detail;
    const __m128i half = _mm_set1_epi32(32768);
    const __m128i fu = _mm_sub_epi32(u, half);
    const __m128i fv = _mm_sub_epi32(v, half);
    const __m128i byteMask = _mm_set1_epi32(255);
    const __m128i wu = _mm_and_si128(_mm_srli_epi32(fu, 8), byteMask);
    const __m128i wv = _mm_and_si128(_mm_srli_epi32(fv, 8), byteMask);
    const __m128i one = _mm_set1_epi32(1);
    const __m128i iu = _mm_srai_epi32(fu, 16);
    const __m128i iv = _mm_srai_epi32(fv, 16);
    const __m128i x0 = FoldQuad(iu, t.width, t.foldU);
    const __m128i x1 = FoldQuad(_mm_add_epi32(iu, one), t.width, t.foldU);
    const __m128i y0 = FoldQuad(iv, t.height, t.foldV);
    const __m128i y1 = FoldQuad(_mm_add_epi32(iv, one), t.height, t.foldV);
    // Each pixel's pairs (256 - w, w), in a 32-bit lane of its own.
    const __m128i full = _mm_set1_epi32(256);
    const __m128i down = _mm_or_si128(_mm_slli_epi32(wv, 16), _mm_sub_epi32(full, wv));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(x1, _mm_add_epi32(x0, one))) == 0xFFFF) {
        // No lane wraps or clamps between its columns: a row's two texels
        // are one 8-byte read.
        const __m128i across = _mm_or_si128(_mm_slli_epi32(wu, 16), _mm_sub_epi32(full, wu));
        alignas(16) RwInt32 xs[4];
        alignas(16) RwInt32 ys0[4];
        alignas(16) RwInt32 ys1[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(xs), x0);
        _mm_store_si128(reinterpret_cast<__m128i*>(ys0), y0);
        _mm_store_si128(reinterpret_cast<__m128i*>(ys1), y1);
        return RwSoftwareTexelQuad{_mm_packs_epi32(PairPixel<0>(t, xs, ys0, ys1, across, down),
                                                   PairPixel<1>(t, xs, ys0, ys1, across, down)),
                                   _mm_packs_epi32(PairPixel<2>(t, xs, ys0, ys1, across, down),
                                                   PairPixel<3>(t, xs, ys0, ys1, across, down))};
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i t00 = GatherQuad(t, x0, y0);
    const __m128i t10 = GatherQuad(t, x1, y0);
    const __m128i t01 = GatherQuad(t, x0, y1);
    const __m128i t11 = GatherQuad(t, x1, y1);
    const __m128i wuLo = SpreadLo(wu);
    const __m128i wuHi = SpreadHi(wu);
    const __m128i topLo = AcrossQuad(_mm_unpacklo_epi8(t00, zero), _mm_unpacklo_epi8(t10, zero), wuLo);
    const __m128i topHi = AcrossQuad(_mm_unpackhi_epi8(t00, zero), _mm_unpackhi_epi8(t10, zero), wuHi);
    const __m128i bottomLo = AcrossQuad(_mm_unpacklo_epi8(t01, zero), _mm_unpacklo_epi8(t11, zero), wuLo);
    const __m128i bottomHi = AcrossQuad(_mm_unpackhi_epi8(t01, zero), _mm_unpackhi_epi8(t11, zero), wuHi);
    const __m128i p0 = DownQuad(_mm_unpacklo_epi16(topLo, bottomLo), _mm_shuffle_epi32(down, 0x00));
    const __m128i p1 = DownQuad(_mm_unpackhi_epi16(topLo, bottomLo), _mm_shuffle_epi32(down, 0x55));
    const __m128i p2 = DownQuad(_mm_unpacklo_epi16(topHi, bottomHi), _mm_shuffle_epi32(down, 0xAA));
    const __m128i p3 = DownQuad(_mm_unpackhi_epi16(topHi, bottomHi), _mm_shuffle_epi32(down, 0xFF));
    return RwSoftwareTexelQuad{_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3)};
}
#endif

// Writes the texel colour at (u, v) as four channels 0..1 into rgba.
void RwSoftwareSample(const RwSoftwareTexture& texture, RwReal u, RwReal v, RwReal rgba[4]);

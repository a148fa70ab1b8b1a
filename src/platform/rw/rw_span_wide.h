/*
 * Fetches, tints, fogs, tests and blends eight pixels at once with AVX2 integer arithmetic that is
 * rounded to the nearest step or cut to a whole texel. FetchNearest and FetchLinear turn 16.16
 * coordinates, such as Lanes builds, into a TexelOct; Modulate multiplies that by colours from
 * Channels, and Fog, Over and General work on the same 16-bit channel layout. AlphaPasses gives a
 * mask for Select. The steps pass registers between them and keep no state but the processor's
 * answer in Available, which must be true before they run. Elsewhere than x86-64 with a GNU-style
 * compiler RW_SPAN_WIDE stays undefined and nothing is declared.
 */
#pragma once
// The software renderer's eight-pixel steps, for processors with AVX2 (the
// renderer asks the processor before it takes them). Each is the four-pixel
// step of the renderer and the sampler on both 128-bit halves at once:
// every instruction used works within a half, so pixels 0-3 go through the
// low half and 4-7 through the high one with the very figures of the narrow
// steps. Channels are 16-bit lanes: "lo" holds pixels 0, 1 | 4, 5 and "hi"
// pixels 2, 3 | 6, 7, which packing gives back in order.
#if defined(__x86_64__) && defined(__GNUC__)
#define RW_SPAN_WIDE 1

#include <immintrin.h>

#include <cstdint>

#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_texture_sampler.h"

// The target attribute lets these bodies use AVX2 in a build whose baseline lacks it. Because they
// are also forced inline, a function that calls them must carry the avx2 target itself, or the
// compiler refuses the inlining.
#define RW_WIDE [[gnu::target("avx2"), gnu::always_inline]] inline

namespace rw_wide {

// True when the processor runs the steps below.
inline bool Available() {
    // The static keeps the answer, so the processor is asked on the first call only.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Eight texels widened from bytes to 16-bit channels, four channels a pixel, with alpha in the
// last lane of each pixel.
struct TexelOct {
    __m256i lo;
    __m256i hi;
};

// The cast leaves the upper half undefined, so the insert has to fill it before the register is
// used.
RW_WIDE __m256i Both(__m128i low, __m128i high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Eight values in arithmetic progression, one a pixel. The sums are unsigned so that a coordinate
// running past 32 bits wraps instead of being undefined signed overflow: first 0x8000 and step
// 0x4000 give 0x14000 in lane 3.
RW_WIDE __m256i Lanes(std::uint32_t first, std::uint32_t step) {
    return _mm256_setr_epi32(static_cast<int>(first), static_cast<int>(first + step),
                             static_cast<int>(first + 2 * step), static_cast<int>(first + 3 * step),
                             static_cast<int>(first + 4 * step), static_cast<int>(first + 5 * step),
                             static_cast<int>(first + 6 * step), static_cast<int>(first + 7 * step));
}

// Ones in the fourth lane of each pixel, where alpha lies. The blends and the fog use it to treat
// alpha apart from the three colours.
RW_WIDE __m256i AlphaLanes() {
    return _mm256_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1);
}

// Exact y / 255, rounded down, for every unsigned 16-bit y: multiplying by 0x8081 and shifting
// right by 23 in total gives 1 for 509 and 2 for 510. Callers add 127 first to round to nearest.
// The multiply must be the unsigned one, as both factors can have the top bit set.
RW_WIDE __m256i Div255(__m256i y) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(y, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Texel times colour over 255, where colour has 8 fractional bits and texel is 0 to 255. The full
// product needs 24 bits, so the whole and fractional parts of colour are multiplied separately and
// each sum stays within an unsigned 16-bit lane, 65406 at most. For colour 0x8040 (128.25) and
// texel 200: 200 * 128 = 25600, the fraction adds 50, and (25600 + 50 + 127) / 255 gives 101.
RW_WIDE __m256i Modulate(__m256i colour, __m256i texel) {
    const __m256i high = _mm256_srli_epi16(colour, 8);
    const __m256i low = _mm256_and_si256(colour, _mm256_set1_epi16(255));
    const __m256i lowPart =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(texel, low), _mm256_set1_epi16(128)), 8);
    const __m256i sum =
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(texel, high), lowPart), _mm256_set1_epi16(127));
    return Div255(sum);
}

// Takes bits 8 to 23 of each 32-bit channel, which turns 16.16 into the 8.8 that Modulate expects.
// The arithmetic shift sign-extends the 16 bits so that the signed pack never saturates and their
// pattern survives: 0x00FF8000 becomes 0xFF80, or 255.5 read as unsigned. In each half a's four
// channels come before b's.
RW_WIDE __m256i Channels(__m256i a, __m256i b) {
    return _mm256_packs_epi32(_mm256_srai_epi32(_mm256_slli_epi32(a, 8), 16),
                              _mm256_srai_epi32(_mm256_slli_epi32(b, 8), 16));
}

// Source-alpha over inverse-source-alpha for channels of 0 to 255. The two weights add up to 255,
// so the sum is at most 65025 + 127 and fits an unsigned lane. Source 200 with alpha 128 over 100
// gives (25600 + 12700 + 127) / 255 = 150. Alpha is not blended: the larger of the two is kept.
RW_WIDE __m256i Over(__m256i source, __m256i present) {
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(source, 0xFF), 0xFF);
    const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha);
    const __m256i sum = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(source, alpha), _mm256_mullo_epi16(present, keep)),
        _mm256_set1_epi16(127));
    const __m256i alphaLanes = AlphaLanes();
    return _mm256_or_si256(_mm256_andnot_si256(alphaLanes, Div255(sum)),
                           _mm256_and_si256(alphaLanes, _mm256_max_epi16(alpha, present)));
}

// A mask with all bits set in each 32-bit lane that passes. AVX2 compares integers only for equal
// and signed greater, so the other tests swap the operands or invert the result. An unknown
// function lets every pixel through.
RW_WIDE __m256i AlphaPasses(std::uintptr_t function, __m256i alpha, __m256i ref) {
    const __m256i all = _mm256_set1_epi32(-1);
    switch (function) {
        case rwALPHATESTFUNCTIONNEVER: return _mm256_setzero_si256();
        case rwALPHATESTFUNCTIONLESS: return _mm256_cmpgt_epi32(ref, alpha);
        case rwALPHATESTFUNCTIONEQUAL: return _mm256_cmpeq_epi32(alpha, ref);
        case rwALPHATESTFUNCTIONLESSEQUAL: return _mm256_xor_si256(_mm256_cmpgt_epi32(alpha, ref), all);
        case rwALPHATESTFUNCTIONGREATER: return _mm256_cmpgt_epi32(alpha, ref);
        case rwALPHATESTFUNCTIONNOTEQUAL: return _mm256_xor_si256(_mm256_cmpeq_epi32(alpha, ref), all);
        case rwALPHATESTFUNCTIONGREATEREQUAL: return _mm256_xor_si256(_mm256_cmpgt_epi32(ref, alpha), all);
        default: return all;
    }
}

// Takes a where the mask has ones and b elsewhere, bit by bit, so a lane must be wholly ones or
// wholly zeros to come through intact.
RW_WIDE __m256i Select(__m256i mask, __m256i a, __m256i b) {
    return _mm256_or_si256(_mm256_and_si256(mask, a), _mm256_andnot_si256(mask, b));
}

// Toward the fog colour (its three channels) by camera depth, q = 1 / depth
// a pixel in order.
RW_WIDE void Fog(RwReal fogFar, RwReal fogScale, const RwUInt32* fogColour, __m256 q, __m256i* lo, __m256i* hi) {
    // Pixels whose q is zero, negative or NaN have no usable depth and are put at the far plane,
    // which fogs them fully. The ordered compare is false for NaN, and the mask also discards the
    // infinity from dividing by zero.
    const __m256 far = _mm256_set1_ps(fogFar);
    const __m256 ahead = _mm256_cmp_ps(q, _mm256_setzero_ps(), _CMP_GT_OQ);
    const __m256 depth = _mm256_or_ps(_mm256_and_ps(ahead, _mm256_div_ps(_mm256_set1_ps(1.0f), q)),
                                      _mm256_andnot_ps(ahead, far));
    const __m256 clear = _mm256_min_ps(
        _mm256_max_ps(_mm256_mul_ps(_mm256_sub_ps(far, depth), _mm256_set1_ps(fogScale)), _mm256_setzero_ps()),
        _mm256_set1_ps(1.0f));
    // The share of the pixel's own colour in 1/256 steps, 0 to 256, so that 256 leaves a channel
    // of 0 to 255 unchanged. With far 100, scale 0.02 and depth 75 it is 128; a channel of 200
    // under fog 100 then becomes (25600 + 12800 + 128) >> 8 = 150.
    const __m256i keep32 =
        _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(clear, _mm256_set1_ps(256.0f)), _mm256_set1_ps(0.5f)));
    // Pack and unpack within each half copy a pixel's share into its four channels: the low unpack
    // serves pixels 0, 1 | 4, 5 and the high one 2, 3 | 6, 7, matching lo and hi.
    const __m256i keep16 = _mm256_packs_epi32(keep32, keep32);
    const __m256i pairs = _mm256_unpacklo_epi16(keep16, keep16);
    const __m256i alphaLanes = AlphaLanes();
    // Alpha gets the full share of 256, so fog leaves it as it was.
    const __m256i full = _mm256_and_si256(alphaLanes, _mm256_set1_epi16(256));
    const __m256i keepLo = _mm256_or_si256(_mm256_andnot_si256(alphaLanes, _mm256_unpacklo_epi32(pairs, pairs)), full);
    const __m256i keepHi = _mm256_or_si256(_mm256_andnot_si256(alphaLanes, _mm256_unpackhi_epi32(pairs, pairs)), full);
    const auto f0 = static_cast<short>(fogColour[0]);
    const auto f1 = static_cast<short>(fogColour[1]);
    const auto f2 = static_cast<short>(fogColour[2]);
    const __m256i fog = _mm256_setr_epi16(f0, f1, f2, 0, f0, f1, f2, 0, f0, f1, f2, 0, f0, f1, f2, 0);
    const __m256i all = _mm256_set1_epi16(256);
    const __m256i half = _mm256_set1_epi16(128);
    *lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(*lo, keepLo),
                                                              _mm256_mullo_epi16(fog, _mm256_sub_epi16(all, keepLo))),
                                             half),
                            8);
    *hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(*hi, keepHi),
                                                              _mm256_mullo_epi16(fog, _mm256_sub_epi16(all, keepHi))),
                                             half),
                            8);
}

// The blend factors, in 1/255 steps.
RW_WIDE __m256i Factor16(RwInt32 blend, __m256i src, __m256i srcA, __m256i dst, __m256i dstA) {
    // Inverse factors are taken from 255, not 256, to match Round255. A blend value outside the
    // list counts as one. The factor for the alpha lane is computed too, but General replaces that
    // lane.
    const __m256i full = _mm256_set1_epi16(255);
    switch (blend) {
        case rwBLENDZERO: return _mm256_setzero_si256();
        case rwBLENDONE: return full;
        case rwBLENDSRCCOLOR: return src;
        case rwBLENDINVSRCCOLOR: return _mm256_sub_epi16(full, src);
        case rwBLENDSRCALPHA: return srcA;
        case rwBLENDINVSRCALPHA: return _mm256_sub_epi16(full, srcA);
        case rwBLENDDESTALPHA: return dstA;
        case rwBLENDINVDESTALPHA: return _mm256_sub_epi16(full, dstA);
        case rwBLENDDESTCOLOR: return dst;
        case rwBLENDINVDESTCOLOR: return _mm256_sub_epi16(full, dst);
        case rwBLENDSRCALPHASAT: return _mm256_min_epi16(srcA, _mm256_sub_epi16(full, dstA));
        default: return full;
    }
}

// Divides by 255 to nearest in 32-bit lanes. The shift-and-add quotient is exact while n + 127 is
// below 65535; beyond that it may come out one low, but still above 255.
RW_WIDE __m256i Round255(__m256i n) {
    const __m256i x = _mm256_add_epi32(n, _mm256_set1_epi32(127));
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, _mm256_srli_epi32(x, 8)), _mm256_set1_epi32(1)), 8);
}

// Source and destination are interleaved, and so are their factors, so that one multiply-add gives
// src * fs + dst * fd in 32 bits; the sum can reach 130050, too much for 16. One plus one with 200
// and 100 gives 76500, then 300: results are not clamped here, so narrowing them to bytes must
// saturate. Alpha is the larger of the two, whatever the factors.
RW_WIDE __m256i General(RwInt32 srcBlend, RwInt32 dstBlend, __m256i src, __m256i dst) {
    const __m256i srcA = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(src, 0xFF), 0xFF);
    const __m256i dstA = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(dst, 0xFF), 0xFF);
    const __m256i fs = Factor16(srcBlend, src, srcA, dst, dstA);
    const __m256i fd = Factor16(dstBlend, src, srcA, dst, dstA);
    const __m256i first = _mm256_madd_epi16(_mm256_unpacklo_epi16(src, dst), _mm256_unpacklo_epi16(fs, fd));
    const __m256i second = _mm256_madd_epi16(_mm256_unpackhi_epi16(src, dst), _mm256_unpackhi_epi16(fs, fd));
    const __m256i sum = _mm256_packs_epi32(Round255(first), Round255(second));
    const __m256i alphaLanes = AlphaLanes();
    return _mm256_or_si256(_mm256_andnot_si256(alphaLanes, sum),
                           _mm256_and_si256(alphaLanes, _mm256_max_epi16(srcA, dstA)));
}

// Texel look-ups, the sampler's four-at-a-time figures for eight positions.
RW_WIDE __m256i Fold(__m256i i, RwInt32 size, RwSoftwareFold fold) {
    // The mask wraps only if size is a power of two. It also wraps negatives the right way: -1
    // with size 64 gives 63.
    if (fold == RwSoftwareFold::Mask) return _mm256_and_si256(i, _mm256_set1_epi32(size - 1));
    const __m256i last = _mm256_set1_epi32(size - 1);
    // The sign bit spread over the lane clears negative positions to 0; the compare below then
    // holds the rest to the last texel.
    i = _mm256_andnot_si256(_mm256_srai_epi32(i, 31), i);
    const __m256i over = _mm256_cmpgt_epi32(i, last);
    return _mm256_or_si256(_mm256_andnot_si256(over, i), _mm256_and_si256(over, last));
}

// Reads the texels one by one through the sampler's At. The arrays are aligned because the stores
// require 32-byte addresses.
RW_WIDE __m256i Gather(const RwSoftwareTexels& t, __m256i x, __m256i y) {
    alignas(32) RwInt32 xs[8];
    alignas(32) RwInt32 ys[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(xs), x);
    _mm256_store_si256(reinterpret_cast<__m256i*>(ys), y);
    using rw_sampler_detail::At;
    return _mm256_setr_epi32(static_cast<int>(At(t, xs[0], ys[0])), static_cast<int>(At(t, xs[1], ys[1])),
                             static_cast<int>(At(t, xs[2], ys[2])), static_cast<int>(At(t, xs[3], ys[3])),
                             static_cast<int>(At(t, xs[4], ys[4])), static_cast<int>(At(t, xs[5], ys[5])),
                             static_cast<int>(At(t, xs[6], ys[6])), static_cast<int>(At(t, xs[7], ys[7])));
}

// Mixes a and b by w / 256 and keeps 7 fractional bits. The lanes may wrap on the way, but the
// true sum lies within 0 to 65280, so the result is right. Halving it keeps it under 32768, since
// Down multiplies signed lanes. For 100 and 200 with w 64: (25600 + 6400) >> 1 = 16000, or 125 *
// 128.
RW_WIDE __m256i AcrossPair(__m256i a, __m256i b, __m256i w) {
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_slli_epi16(a, 8), _mm256_mullo_epi16(_mm256_sub_epi16(b, a), w)), 1);
}

// Repeats the weights of pixels 0, 1 | 4, 5 over their four channels; SpreadHi does so for 2, 3 |
// 6, 7.
RW_WIDE __m256i SpreadLo(__m256i w) {
    const __m256i pairs = _mm256_unpacklo_epi16(_mm256_packs_epi32(w, w), _mm256_packs_epi32(w, w));
    return _mm256_unpacklo_epi32(pairs, pairs);
}

RW_WIDE __m256i SpreadHi(__m256i w) {
    const __m256i pairs = _mm256_unpacklo_epi16(_mm256_packs_epi32(w, w), _mm256_packs_epi32(w, w));
    return _mm256_unpackhi_epi32(pairs, pairs);
}

// Mixes interleaved top and bottom values by row weights that add up to 256. The 7 bits kept
// across and the 8 of the weights go in one rounded shift by 15: rows of 16000 and 19200 (125 and
// 150) at equal weights give 138.
RW_WIDE __m256i Down(__m256i rows, __m256i weights) {
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(rows, weights), _mm256_set1_epi32(16384)), 15);
}

// Pixels I and I + 4, whose right-hand neighbours follow their left-hand
// ones: each row's pair is one 8-byte read, top and bottom in one half.
template <int I>
RW_WIDE __m256i PairPixels(const RwSoftwareTexels& t, const RwInt32* xs, const RwInt32* ys0, const RwInt32* ys1,
                           __m256i across, __m256i down) {
    constexpr int kLane = I * 0x55;
    const auto rows = [&t, xs, ys0, ys1](int k) {
        const RwUInt8* column = t.pixels + static_cast<std::ptrdiff_t>(xs[k]) * 4;
        const __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(column + ys0[k] * t.stride));
        return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(top),
                                             reinterpret_cast<const double*>(column + ys1[k] * t.stride)));
    };
    const __m256i both = Both(rows(I), rows(I + 4));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i a = _mm256_shuffle_epi32(across, kLane);
    const __m256i topTexels = _mm256_unpacklo_epi8(both, zero);
    const __m256i bottomTexels = _mm256_unpackhi_epi8(both, zero);
    // Each left channel sits beside its right neighbour for the multiply-add with the weights 256
    // - wu and wu; the result has the same scale as AcrossPair's.
    const __m256i top = _mm256_srli_epi32(
        _mm256_madd_epi16(_mm256_unpacklo_epi16(topTexels, _mm256_srli_si256(topTexels, 8)), a), 1);
    const __m256i bottom = _mm256_srli_epi32(
        _mm256_madd_epi16(_mm256_unpacklo_epi16(bottomTexels, _mm256_srli_si256(bottomTexels, 8)), a), 1);
    const __m256i sums = _mm256_packs_epi32(top, bottom);
    return Down(_mm256_unpacklo_epi16(sums, _mm256_srli_si256(sums, 8)), _mm256_shuffle_epi32(down, kLane));
}

RW_WIDE TexelOct FetchNearest(const RwSoftwareTexels& t, __m256i u, __m256i v) {
    // The arithmetic shift rounds 16.16 down for negatives as well, so -0.5 is texel -1 before the
    // fold.
    const __m256i x = Fold(_mm256_srai_epi32(u, 16), t.width, t.foldU);
    const __m256i y = Fold(_mm256_srai_epi32(v, 16), t.height, t.foldV);
    const __m256i texels = Gather(t, x, y);
    const __m256i zero = _mm256_setzero_si256();
    return TexelOct{_mm256_unpacklo_epi8(texels, zero), _mm256_unpackhi_epi8(texels, zero)};
}

RW_WIDE TexelOct FetchLinear(const RwSoftwareTexels& t, __m256i u, __m256i v) {
    // Texel centres lie at half positions, so half a texel is taken off before splitting. Position
    // 2.75 becomes 2.25: texel 2 with weight 192 and texel 3 with weight 64.
    const __m256i half = _mm256_set1_epi32(32768);
    const __m256i fu = _mm256_sub_epi32(u, half);
    const __m256i fv = _mm256_sub_epi32(v, half);
    const __m256i byteMask = _mm256_set1_epi32(255);
    const __m256i wu = _mm256_and_si256(_mm256_srli_epi32(fu, 8), byteMask);
    const __m256i wv = _mm256_and_si256(_mm256_srli_epi32(fv, 8), byteMask);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i iu = _mm256_srai_epi32(fu, 16);
    const __m256i iv = _mm256_srai_epi32(fv, 16);
    const __m256i x0 = Fold(iu, t.width, t.foldU);
    const __m256i x1 = Fold(_mm256_add_epi32(iu, one), t.width, t.foldU);
    const __m256i y0 = Fold(iv, t.height, t.foldV);
    const __m256i y1 = Fold(_mm256_add_epi32(iv, one), t.height, t.foldV);
    const __m256i full = _mm256_set1_epi32(256);
    // The top row's weight is in the low 16 bits and the bottom row's in the high, the order in
    // which Down finds its rows.
    const __m256i down = _mm256_or_si256(_mm256_slli_epi32(wv, 16), _mm256_sub_epi32(full, wv));
    // The 8-byte reads hold only if every right neighbour is one texel on after folding. A wrap
    // from the last column to 0, or a clamp that puts both on one column, sends all eight pixels
    // to the separate look-ups below.
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(x1, _mm256_add_epi32(x0, one))) == -1) {
        const __m256i across = _mm256_or_si256(_mm256_slli_epi32(wu, 16), _mm256_sub_epi32(full, wu));
        alignas(32) RwInt32 xs[8];
        alignas(32) RwInt32 ys0[8];
        alignas(32) RwInt32 ys1[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(xs), x0);
        _mm256_store_si256(reinterpret_cast<__m256i*>(ys0), y0);
        _mm256_store_si256(reinterpret_cast<__m256i*>(ys1), y1);
        return TexelOct{_mm256_packs_epi32(PairPixels<0>(t, xs, ys0, ys1, across, down),
                                           PairPixels<1>(t, xs, ys0, ys1, across, down)),
                        _mm256_packs_epi32(PairPixels<2>(t, xs, ys0, ys1, across, down),
                                           PairPixels<3>(t, xs, ys0, ys1, across, down))};
    }
    const __m256i zero = _mm256_setzero_si256();
    const __m256i t00 = Gather(t, x0, y0);
    const __m256i t10 = Gather(t, x1, y0);
    const __m256i t01 = Gather(t, x0, y1);
    const __m256i t11 = Gather(t, x1, y1);
    const __m256i wuLo = SpreadLo(wu);
    const __m256i wuHi = SpreadHi(wu);
    const __m256i topLo = AcrossPair(_mm256_unpacklo_epi8(t00, zero), _mm256_unpacklo_epi8(t10, zero), wuLo);
    const __m256i topHi = AcrossPair(_mm256_unpackhi_epi8(t00, zero), _mm256_unpackhi_epi8(t10, zero), wuHi);
    const __m256i bottomLo = AcrossPair(_mm256_unpacklo_epi8(t01, zero), _mm256_unpacklo_epi8(t11, zero), wuLo);
    const __m256i bottomHi = AcrossPair(_mm256_unpackhi_epi8(t01, zero), _mm256_unpackhi_epi8(t11, zero), wuHi);
    // Each shuffle picks the row weights of the pixel that its unpack brings out, 0 to 3 in the
    // low half and 4 to 7 in the high.
    const __m256i p0 = Down(_mm256_unpacklo_epi16(topLo, bottomLo), _mm256_shuffle_epi32(down, 0x00));
    const __m256i p1 = Down(_mm256_unpackhi_epi16(topLo, bottomLo), _mm256_shuffle_epi32(down, 0x55));
    const __m256i p2 = Down(_mm256_unpacklo_epi16(topHi, bottomHi), _mm256_shuffle_epi32(down, 0xAA));
    const __m256i p3 = Down(_mm256_unpackhi_epi16(topHi, bottomHi), _mm256_shuffle_epi32(down, 0xFF));
    return TexelOct{_mm256_packs_epi32(p0, p1), _mm256_packs_epi32(p2, p3)};
}

}  // namespace rw_wide

#undef RW_WIDE
#endif

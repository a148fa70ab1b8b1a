#include "platform/rw/rw_software_spans.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_span_wide.h"

namespace rw_span {
namespace {

RwReal Factor(RwInt32 blend, RwReal src, RwReal srcA, RwReal dst, RwReal dstA) {
    switch (blend) {
        case rwBLENDZERO: return 0.0f;
        case rwBLENDONE: return 1.0f;
        case rwBLENDSRCCOLOR: return src;
        case rwBLENDINVSRCCOLOR: return 1.0f - src;
        case rwBLENDSRCALPHA: return srcA;
        case rwBLENDINVSRCALPHA: return 1.0f - srcA;
        case rwBLENDDESTALPHA: return dstA;
        case rwBLENDINVDESTALPHA: return 1.0f - dstA;
        case rwBLENDDESTCOLOR: return dst;
        case rwBLENDINVDESTCOLOR: return 1.0f - dst;
        case rwBLENDSRCALPHASAT: return std::fmin(srcA, 1.0f - dstA);
        default: return 1.0f;
    }
}

bool AlphaPasses(std::uintptr_t function, RwInt32 alpha, RwInt32 ref) {
    switch (function) {
        case rwALPHATESTFUNCTIONNEVER: return false;
        case rwALPHATESTFUNCTIONLESS: return alpha < ref;
        case rwALPHATESTFUNCTIONEQUAL: return alpha == ref;
        case rwALPHATESTFUNCTIONLESSEQUAL: return alpha <= ref;
        case rwALPHATESTFUNCTIONGREATER: return alpha > ref;
        case rwALPHATESTFUNCTIONNOTEQUAL: return alpha != ref;
        case rwALPHATESTFUNCTIONGREATEREQUAL: return alpha >= ref;
        default: return true;  // unset or always
    }
}

// A pixel's colour (0..255, alpha kept) toward the fog colour by its depth
// (q is 1 / camera depth).
inline void ApplyFog(const PixelStates& s, RwReal q, RwUInt32* colour) {
    const RwReal depth = q > 0.0f ? 1.0f / q : s.fogFar;
    const RwReal clear = std::clamp((s.fogFar - depth) * s.fogScale, 0.0f, 1.0f);
    const auto keep = static_cast<RwUInt32>(clear * 256.0f + 0.5f);
    for (int k = 0; k < 3; ++k) colour[k] = (colour[k] * keep + s.fogColour[k] * (256u - keep) + 128u) >> 8;
}

RwUInt32 Channel(RwReal value) {
    // value in 0..255 scale; NaN falls to 0.
    const RwReal c = std::max(0.0f, std::min(value, 255.0f));
    return static_cast<RwUInt32>(c + 0.5f);
}

// Pixels between two exact perspective divides: within a run, texture
// positions and colours step linearly in fixed point.
constexpr int kRunShift = 3;
constexpr RwInt64 kRun = RwInt64{1} << kRunShift;

// The perspective-correct texture position (1/65536 texel) and colours
// (1/65536 step) at a point of the span.
struct RunPoint {
    std::int64_t u;
    std::int64_t v;
    RwInt32 c[4];
};

[[gnu::always_inline]] inline RunPoint PointAt(const RwReal* a, const RwSoftwareTexels& texels, bool textured) {
    const RwReal inv = a[0] != 0.0f ? 1.0f / a[0] : 0.0f;
    RunPoint p{};
    if (textured) {
        p.u = RwSoftwareTexelFixed(a[2] * inv, texels.scaleU);
        p.v = RwSoftwareTexelFixed(a[3] * inv, texels.scaleV);
    }
#if defined(__SSE2__)
    // The same clamps lane by lane, NaN included: min(255, x) keeps a NaN as
    // std::min(x, 255) does, and max(y, 0) turns it to 0 as std::max(0, y).
    const __m128 c = _mm_mul_ps(_mm_loadu_ps(a + 4), _mm_set1_ps(inv));
    const __m128 clamped = _mm_max_ps(_mm_min_ps(_mm_set1_ps(255.0f), c), _mm_setzero_ps());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p.c), _mm_cvttps_epi32(_mm_mul_ps(clamped, _mm_set1_ps(65536.0f))));
#else
    for (int k = 0; k < 4; ++k) {
        const RwReal c = std::max(0.0f, std::min(a[4 + k] * inv, 255.0f));
        p.c[k] = static_cast<RwInt32>(c * 65536.0f);
    }
#endif
    return p;
}

// x / len, truncated, for a span's last run (shorter than kRun): by
// constants, which need no division instruction.
template <typename I>
[[gnu::always_inline]] inline I DivideByRun(I x, RwInt64 len) {
    static_assert(kRun == 8);
    switch (len) {
        case 1: return x;
        case 2: return x / 2;
        case 3: return x / 3;
        case 4: return x / 4;
        case 5: return x / 5;
        case 6: return x / 6;
        case 7: return x / 7;
        default: return x / static_cast<I>(len);
    }
}

// A run's stepping: texture position, colours, 1/depth and z/depth at its
// first pixel, and their steps a pixel.
struct RunSteps {
    std::int64_t u;
    std::int64_t v;
    std::int64_t du;
    std::int64_t dv;
    RwInt32 c[4];
    RwInt32 dc[4];
    RwReal q;
    RwReal zq;
    RwReal dq;
    RwReal dzq;
};

// Pixels [n, end) of a span, one at a time.
template <TexelMode T, BlendMode B, bool AlphaTest, bool Depth>
inline void ShadePixels(const PixelStates& s, const RwSoftwareTexels& texels, bool zTest, bool zWrite, RunSteps& r,
                        RwInt64 n, RwInt64 end, RwUInt8* screen, RwReal* depth) {
    constexpr bool kTextured = T != TexelMode::None;
    for (; n < end; ++n) {
        bool draw = true;
        RwReal z = 0.0f;
        if constexpr (Depth) {
            z = r.q != 0.0f ? r.zq / r.q : 0.0f;
            draw = !(zTest && z > depth[n]);
        }
        if (draw) {
            // Channels in 1/256 steps, then times the texel.
            RwUInt32 colour[4];
            for (int k = 0; k < 4; ++k) colour[k] = static_cast<RwUInt32>(r.c[k]) >> 8;
            if constexpr (kTextured) {
                const RwUInt32 texel = T == TexelMode::Linear ? RwSoftwareFetchLinear(texels, r.u, r.v)
                                                              : RwSoftwareFetchNearest(texels, r.u, r.v);
                for (int k = 0; k < 4; ++k) {
                    colour[k] = (colour[k] * ((texel >> (8 * k)) & 255u) + 32640u) / 65280u;
                }
            } else {
                for (int k = 0; k < 4; ++k) colour[k] = (colour[k] + 128u) >> 8;
            }
            if (s.fog) ApplyFog(s, r.q, colour);
            const RwUInt32 alpha = colour[3];
            bool pass = true;
            if constexpr (AlphaTest) {
                pass = AlphaPasses(s.alphaFunction, static_cast<RwInt32>(alpha), s.alphaRef);
            }
            if (pass) {
                RwUInt8* pixel = screen + n * 4;
                RwUInt32 out = 0;
                bool write = true;
                if constexpr (B == BlendMode::Opaque) {
                    out = colour[0] | colour[1] << 8 | colour[2] << 16 | alpha << 24;
                } else if constexpr (B == BlendMode::Alpha) {
                    if (alpha == 255) {
                        // Covers the screen: nothing of it to read.
                        out = colour[0] | colour[1] << 8 | colour[2] << 16 | 255u << 24;
                    } else if (alpha != 0) {
                        RwUInt32 present = 0;
                        std::memcpy(&present, pixel, 4);
                        const RwUInt32 keep = 255u - alpha;
                        for (int k = 0; k < 3; ++k) {
                            const RwUInt32 d = (present >> (8 * k)) & 0xFFu;
                            out |= ((colour[k] * alpha + d * keep + 127u) / 255u) << (8 * k);
                        }
                        out |= std::max(alpha, present >> 24) << 24;
                    } else {
                        write = false;
                    }
                } else {
                    const RwReal sa = static_cast<RwReal>(alpha) / 255.0f;
                    const RwReal da = pixel[3] / 255.0f;
                    for (int k = 0; k < 3; ++k) {
                        const RwReal d = pixel[k] / 255.0f;
                        const RwReal cf = static_cast<RwReal>(colour[k]) / 255.0f;
                        out |= Channel((cf * Factor(s.srcBlend, cf, sa, d, da) + d * Factor(s.dstBlend, cf, sa, d, da)) *
                                       255.0f)
                               << (8 * k);
                    }
                    out |= Channel(std::fmax(sa, da) * 255.0f) << 24;
                }
                if (write) std::memcpy(pixel, &out, 4);
                if constexpr (Depth) {
                    if (zWrite) depth[n] = z;
                }
            }
        }
        r.q += r.dq;
        r.zq += r.dzq;
        r.u += r.du;
        r.v += r.dv;
        for (int k = 0; k < 4; ++k) r.c[k] += r.dc[k];
    }
}

#if defined(__SSE2__)
// Four pixels at a time, with the very figures of ShadePixels: the integer
// steps are exact in any order, and depth comes from the same float sums
// divided lane by lane. Channels are 16-bit lanes, two pixels a register.
namespace quad {

// y / 255 for y in 0..65535.
inline __m128i Div255(__m128i y) {
    return _mm_srli_epi16(_mm_mulhi_epu16(y, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// (colour * texel + 32640) / 65280 for colour 0..65280 and texel 0..255:
// divided by 256 first, with colour split into its high and low bytes so
// that every sum fits 16 bits.
inline __m128i Modulate(__m128i colour, __m128i texel) {
    const __m128i high = _mm_srli_epi16(colour, 8);
    const __m128i low = _mm_and_si128(colour, _mm_set1_epi16(255));
    const __m128i lowPart = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(texel, low), _mm_set1_epi16(128)), 8);
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(texel, high), lowPart), _mm_set1_epi16(127));
    return Div255(sum);
}

// Two pixels' colours (1/65536 steps, below 2^24) as 16-bit channels in 1/256 steps.
inline __m128i Channels(__m128i a, __m128i b) {
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 8), 16), _mm_srai_epi32(_mm_slli_epi32(b, 8), 16));
}

// The source over the screen by its alpha, two pixels: alpha 255 gives the
// source and alpha 0 the screen, as the per-pixel blend does; the alpha
// channel keeps the larger of the two.
inline __m128i Over(__m128i source, __m128i present) {
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, 0xFF), 0xFF);
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(source, alpha), _mm_mullo_epi16(present, keep)),
                                      _mm_set1_epi16(127));
    const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    return _mm_or_si128(_mm_andnot_si128(alphaLanes, Div255(sum)),
                        _mm_and_si128(alphaLanes, _mm_max_epi16(alpha, present)));
}

// Lanes whose alpha (0..255, a 32-bit lane a pixel) passes the test.
inline __m128i AlphaPasses(std::uintptr_t function, __m128i alpha, __m128i ref) {
    const __m128i all = _mm_set1_epi32(-1);
    switch (function) {
        case rwALPHATESTFUNCTIONNEVER: return _mm_setzero_si128();
        case rwALPHATESTFUNCTIONLESS: return _mm_cmplt_epi32(alpha, ref);
        case rwALPHATESTFUNCTIONEQUAL: return _mm_cmpeq_epi32(alpha, ref);
        case rwALPHATESTFUNCTIONLESSEQUAL: return _mm_xor_si128(_mm_cmpgt_epi32(alpha, ref), all);
        case rwALPHATESTFUNCTIONGREATER: return _mm_cmpgt_epi32(alpha, ref);
        case rwALPHATESTFUNCTIONNOTEQUAL: return _mm_xor_si128(_mm_cmpeq_epi32(alpha, ref), all);
        case rwALPHATESTFUNCTIONGREATEREQUAL: return _mm_xor_si128(_mm_cmplt_epi32(alpha, ref), all);
        default: return all;
    }
}

inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Two pixels' 16-bit channels toward the fog colour by their camera depths
// (q = 1 / depth, lanes 0 and 1 of q for lo, 2 and 3 for hi), with the very
// figures of ApplyFog: the float steps lane by lane, then the integer mix,
// whose sums stay below 2^16. Alpha lanes mix with 256 and fog 0: kept.
inline void Fog(const PixelStates& s, __m128 q, __m128i* lo, __m128i* hi) {
    const __m128 far = _mm_set1_ps(s.fogFar);
    const __m128 depth = _mm_or_ps(_mm_and_ps(_mm_cmpgt_ps(q, _mm_setzero_ps()), _mm_div_ps(_mm_set1_ps(1.0f), q)),
                                   _mm_andnot_ps(_mm_cmpgt_ps(q, _mm_setzero_ps()), far));
    const __m128 clear = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_sub_ps(far, depth), _mm_set1_ps(s.fogScale)),
                                               _mm_setzero_ps()),
                                    _mm_set1_ps(1.0f));
    const __m128i keep32 = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(clear, _mm_set1_ps(256.0f)), _mm_set1_ps(0.5f)));
    const __m128i keep16 = _mm_packs_epi32(keep32, keep32);
    const __m128i pairs = _mm_unpacklo_epi16(keep16, keep16);
    const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    const __m128i full = _mm_and_si128(alphaLanes, _mm_set1_epi16(256));
    const __m128i keepLo = _mm_or_si128(_mm_andnot_si128(alphaLanes, _mm_unpacklo_epi32(pairs, pairs)), full);
    const __m128i keepHi = _mm_or_si128(_mm_andnot_si128(alphaLanes, _mm_unpackhi_epi32(pairs, pairs)), full);
    const auto f0 = static_cast<short>(s.fogColour[0]);
    const auto f1 = static_cast<short>(s.fogColour[1]);
    const auto f2 = static_cast<short>(s.fogColour[2]);
    const __m128i fog = _mm_setr_epi16(f0, f1, f2, 0, f0, f1, f2, 0);
    const __m128i all = _mm_set1_epi16(256);
    const __m128i half = _mm_set1_epi16(128);
    *lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(*lo, keepLo),
                                                     _mm_mullo_epi16(fog, _mm_sub_epi16(all, keepLo))),
                                       half),
                         8);
    *hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(*hi, keepHi),
                                                     _mm_mullo_epi16(fog, _mm_sub_epi16(all, keepHi))),
                                       half),
                         8);
}

// Factor() for two pixels' 16-bit channels, in 1/255 steps: every factor is
// a channel or one minus a channel, and so a whole number over 255.
inline __m128i Factor16(RwInt32 blend, __m128i src, __m128i srcA, __m128i dst, __m128i dstA) {
    const __m128i full = _mm_set1_epi16(255);
    switch (blend) {
        case rwBLENDZERO: return _mm_setzero_si128();
        case rwBLENDONE: return full;
        case rwBLENDSRCCOLOR: return src;
        case rwBLENDINVSRCCOLOR: return _mm_sub_epi16(full, src);
        case rwBLENDSRCALPHA: return srcA;
        case rwBLENDINVSRCALPHA: return _mm_sub_epi16(full, srcA);
        case rwBLENDDESTALPHA: return dstA;
        case rwBLENDINVDESTALPHA: return _mm_sub_epi16(full, dstA);
        case rwBLENDDESTCOLOR: return dst;
        case rwBLENDINVDESTCOLOR: return _mm_sub_epi16(full, dst);
        case rwBLENDSRCALPHASAT: return _mm_min_epi16(srcA, _mm_sub_epi16(full, dstA));
        default: return full;
    }
}

// (n + 127) / 255, for n up to 2 * 255 * 255 + 127, where it is 255 or
// less; larger figures stay above 255 (the pack saturates them).
inline __m128i Round255(__m128i n) {
    const __m128i x = _mm_add_epi32(n, _mm_set1_epi32(127));
    return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, _mm_srli_epi32(x, 8)), _mm_set1_epi32(1)), 8);
}

// The general blend of two pixels (16-bit channels) over the screen's. The
// per-pixel path's float figures, channel / 255 times factor / 255 and
// summed, round to the nearest of (colour * factor + screen * factor) / 255,
// which is never a half: so the sums in integers give the very same pixels.
// Alpha keeps the larger of the two.
inline __m128i General(const PixelStates& s, __m128i src, __m128i dst) {
    const __m128i srcA = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xFF), 0xFF);
    const __m128i dstA = _mm_shufflehi_epi16(_mm_shufflelo_epi16(dst, 0xFF), 0xFF);
    const __m128i fs = Factor16(s.srcBlend, src, srcA, dst, dstA);
    const __m128i fd = Factor16(s.dstBlend, src, srcA, dst, dstA);
    const __m128i first = _mm_madd_epi16(_mm_unpacklo_epi16(src, dst), _mm_unpacklo_epi16(fs, fd));
    const __m128i second = _mm_madd_epi16(_mm_unpackhi_epi16(src, dst), _mm_unpackhi_epi16(fs, fd));
    const __m128i sum = _mm_packs_epi32(Round255(first), Round255(second));
    const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    return _mm_or_si128(_mm_andnot_si128(alphaLanes, sum), _mm_and_si128(alphaLanes, _mm_max_epi16(srcA, dstA)));
}

inline __m128i Lanes(std::uint32_t first, std::uint32_t step) {
    return _mm_setr_epi32(static_cast<int>(first), static_cast<int>(first + step), static_cast<int>(first + 2 * step),
                          static_cast<int>(first + 3 * step));
}

}  // namespace quad

// True when a run can be shaded four pixels at a time: texture positions
// that 32-bit lanes hold exactly.
template <TexelMode T, BlendMode B>
inline bool QuadRun(bool quads, const RwSoftwareTexels& texels, const RunSteps& r) {
    if constexpr (T == TexelMode::None) {
        return quads;
    } else {
        return quads && RwSoftwareQuadFits(texels.foldU, r.u, r.du) && RwSoftwareQuadFits(texels.foldV, r.v, r.dv);
    }
}

// One run (len pixels, at most kRun) at screen and depth, four at a time.
// The last group may reach past the run, never past the row: its lanes
// beyond the run read the screen and depth and write them back as they were.
template <TexelMode T, BlendMode B, bool AlphaTest, bool Depth>
inline void ShadeQuads(const PixelStates& s, const RwSoftwareTexels& texels, bool zTest, bool zWrite,
                       const RunSteps& r, RwInt64 len, RwUInt8* pixels, RwReal* depths) {
    // The same float sums as the pixel loop's, one a pixel.
    __m128 qs[2] = {};
    __m128 zqs[2] = {};
    if (Depth || s.fog) {
        RwReal q[kRun];
        RwReal zq[kRun];
        q[0] = r.q;
        zq[0] = r.zq;
        for (int i = 1; i < kRun; ++i) {
            q[i] = q[i - 1] + r.dq;
            zq[i] = zq[i - 1] + r.dzq;
        }
        qs[0] = _mm_setr_ps(q[0], q[1], q[2], q[3]);
        qs[1] = _mm_setr_ps(q[4], q[5], q[6], q[7]);
        zqs[0] = _mm_setr_ps(zq[0], zq[1], zq[2], zq[3]);
        zqs[1] = _mm_setr_ps(zq[4], zq[5], zq[6], zq[7]);
    }
    const auto du = static_cast<std::uint32_t>(r.du);
    const auto dv = static_cast<std::uint32_t>(r.dv);
    __m128i u = quad::Lanes(static_cast<std::uint32_t>(r.u), du);
    __m128i v = quad::Lanes(static_cast<std::uint32_t>(r.v), dv);
    const __m128i du4 = _mm_set1_epi32(static_cast<int>(4 * du));
    const __m128i dv4 = _mm_set1_epi32(static_cast<int>(4 * dv));
    __m128i colour = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.c));
    const __m128i dc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.dc));
    const __m128i ref = _mm_set1_epi32(s.alphaRef);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
    for (RwInt64 g = 0; g < len; g += 4) {
        // The lanes of the run.
        __m128i mask = _mm_cmplt_epi32(lane, _mm_set1_epi32(static_cast<int>(len - g)));
        __m128 z = _mm_setzero_ps();
        if constexpr (Depth) {
            const __m128 q = qs[g / 4];
            z = _mm_and_ps(_mm_div_ps(zqs[g / 4], q), _mm_cmpneq_ps(q, _mm_setzero_ps()));
            if (zTest) {
                mask = _mm_and_si128(mask, _mm_castps_si128(_mm_cmpngt_ps(z, _mm_loadu_ps(depths + g))));
                // Hidden all four: nothing to shade or write.
                if (_mm_movemask_epi8(mask) == 0) {
                    colour = _mm_add_epi32(colour, _mm_slli_epi32(dc, 2));
                    if constexpr (T != TexelMode::None) {
                        u = _mm_add_epi32(u, du4);
                        v = _mm_add_epi32(v, dv4);
                    }
                    continue;
                }
            }
        }
        const __m128i c1 = _mm_add_epi32(colour, dc);
        const __m128i c2 = _mm_add_epi32(c1, dc);
        const __m128i c3 = _mm_add_epi32(c2, dc);
        const __m128i lo = quad::Channels(colour, c1);
        const __m128i hi = quad::Channels(c2, c3);
        colour = _mm_add_epi32(c3, dc);
        __m128i shadedLo;
        __m128i shadedHi;
        if constexpr (T == TexelMode::None) {
            const __m128i half = _mm_set1_epi16(128);
            shadedLo = _mm_srli_epi16(_mm_add_epi16(lo, half), 8);
            shadedHi = _mm_srli_epi16(_mm_add_epi16(hi, half), 8);
        } else {
            const RwSoftwareTexelQuad texel = T == TexelMode::Linear ? RwSoftwareFetchLinear4(texels, u, v)
                                                                     : RwSoftwareFetchNearest4(texels, u, v);
            shadedLo = quad::Modulate(lo, texel.lo);
            shadedHi = quad::Modulate(hi, texel.hi);
            u = _mm_add_epi32(u, du4);
            v = _mm_add_epi32(v, dv4);
        }
        if (s.fog) quad::Fog(s, qs[g / 4], &shadedLo, &shadedHi);
        __m128i out = _mm_packus_epi16(shadedLo, shadedHi);
        if constexpr (AlphaTest) {
            mask = _mm_and_si128(mask, quad::AlphaPasses(s.alphaFunction, _mm_srli_epi32(out, 24), ref));
        }
        auto* at = reinterpret_cast<__m128i*>(pixels + g * 4);
        bool whole = B != BlendMode::General && _mm_movemask_epi8(mask) == 0xFFFF;
        if constexpr (B == BlendMode::Alpha) {
            // Covering pixels do not read the screen.
            whole = whole && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(out, opaque), opaque)) == 0xFFFF;
        }
        if (whole) {
            _mm_storeu_si128(at, out);
        } else {
            const __m128i present = _mm_loadu_si128(at);
            if constexpr (B == BlendMode::Alpha) {
                const __m128i zero = _mm_setzero_si128();
                out = _mm_packus_epi16(quad::Over(shadedLo, _mm_unpacklo_epi8(present, zero)),
                                       quad::Over(shadedHi, _mm_unpackhi_epi8(present, zero)));
            } else if constexpr (B == BlendMode::General) {
                const __m128i zero = _mm_setzero_si128();
                out = _mm_packus_epi16(quad::General(s, shadedLo, _mm_unpacklo_epi8(present, zero)),
                                       quad::General(s, shadedHi, _mm_unpackhi_epi8(present, zero)));
            }
            _mm_storeu_si128(at, quad::Select(mask, out, present));
        }
        if constexpr (Depth) {
            if (zWrite) {
                const __m128 m = _mm_castsi128_ps(mask);
                _mm_storeu_ps(depths + g, _mm_or_ps(_mm_and_ps(m, z), _mm_andnot_ps(m, _mm_loadu_ps(depths + g))));
            }
        }
    }
}
#endif

#if defined(RW_SPAN_WIDE)
// One run (len pixels, at most kRun) eight at a time, with the very figures
// of ShadeQuads; lanes beyond the run write back what they read.
template <TexelMode T, BlendMode B, bool AlphaTest, bool Depth>
[[gnu::target("avx2")]] void ShadeOcts(const PixelStates& s, const RwSoftwareTexels& texels, bool zTest, bool zWrite,
                                       const RunSteps& r, RwInt64 len, RwUInt8* pixels, RwReal* depths) {
    static_assert(kRun == 8);
    __m256 qs = _mm256_setzero_ps();
    __m256 zqs = _mm256_setzero_ps();
    if (Depth || s.fog) {
        // The same float sums as the pixel loop's, one a pixel.
        alignas(32) RwReal q[kRun];
        alignas(32) RwReal zq[kRun];
        q[0] = r.q;
        zq[0] = r.zq;
        for (int i = 1; i < kRun; ++i) {
            q[i] = q[i - 1] + r.dq;
            zq[i] = zq[i - 1] + r.dzq;
        }
        qs = _mm256_load_ps(q);
        zqs = _mm256_load_ps(zq);
    }
    // The lanes of the run.
    __m256i mask =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(len)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    __m256 z = _mm256_setzero_ps();
    if constexpr (Depth) {
        z = _mm256_and_ps(_mm256_div_ps(zqs, qs), _mm256_cmp_ps(qs, _mm256_setzero_ps(), _CMP_NEQ_UQ));
        if (zTest) {
            mask = _mm256_and_si256(mask, _mm256_castps_si256(_mm256_cmp_ps(z, _mm256_loadu_ps(depths), _CMP_NGT_UQ)));
            // Hidden all eight: nothing to shade or write.
            if (_mm256_testz_si256(mask, mask)) return;
        }
    }
    const __m128i dc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.dc));
    const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.c));
    const __m256i c04 = rw_wide::Both(c0, _mm_add_epi32(c0, _mm_slli_epi32(dc, 2)));
    const __m256i dc2 = rw_wide::Both(dc, dc);
    const __m256i c15 = _mm256_add_epi32(c04, dc2);
    const __m256i c26 = _mm256_add_epi32(c15, dc2);
    const __m256i c37 = _mm256_add_epi32(c26, dc2);
    const __m256i lo = rw_wide::Channels(c04, c15);
    const __m256i hi = rw_wide::Channels(c26, c37);
    __m256i shadedLo;
    __m256i shadedHi;
    if constexpr (T == TexelMode::None) {
        const __m256i half = _mm256_set1_epi16(128);
        shadedLo = _mm256_srli_epi16(_mm256_add_epi16(lo, half), 8);
        shadedHi = _mm256_srli_epi16(_mm256_add_epi16(hi, half), 8);
    } else {
        const __m256i u = rw_wide::Lanes(static_cast<std::uint32_t>(r.u), static_cast<std::uint32_t>(r.du));
        const __m256i v = rw_wide::Lanes(static_cast<std::uint32_t>(r.v), static_cast<std::uint32_t>(r.dv));
        const rw_wide::TexelOct texel =
            T == TexelMode::Linear ? rw_wide::FetchLinear(texels, u, v) : rw_wide::FetchNearest(texels, u, v);
        shadedLo = rw_wide::Modulate(lo, texel.lo);
        shadedHi = rw_wide::Modulate(hi, texel.hi);
    }
    if (s.fog) rw_wide::Fog(s.fogFar, s.fogScale, s.fogColour, qs, &shadedLo, &shadedHi);
    __m256i out = _mm256_packus_epi16(shadedLo, shadedHi);
    if constexpr (AlphaTest) {
        mask = _mm256_and_si256(
            mask, rw_wide::AlphaPasses(s.alphaFunction, _mm256_srli_epi32(out, 24), _mm256_set1_epi32(s.alphaRef)));
    }
    auto* at = reinterpret_cast<__m256i*>(pixels);
    bool whole = B != BlendMode::General && _mm256_movemask_epi8(mask) == -1;
    if constexpr (B == BlendMode::Alpha) {
        // Covering pixels do not read the screen.
        const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
        whole = whole && _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(out, opaque), opaque)) == -1;
    }
    if (whole) {
        _mm256_storeu_si256(at, out);
    } else {
        const __m256i present = _mm256_loadu_si256(at);
        const __m256i zero = _mm256_setzero_si256();
        if constexpr (B == BlendMode::Alpha) {
            out = _mm256_packus_epi16(rw_wide::Over(shadedLo, _mm256_unpacklo_epi8(present, zero)),
                                      rw_wide::Over(shadedHi, _mm256_unpackhi_epi8(present, zero)));
        } else if constexpr (B == BlendMode::General) {
            out = _mm256_packus_epi16(
                rw_wide::General(s.srcBlend, s.dstBlend, shadedLo, _mm256_unpacklo_epi8(present, zero)),
                rw_wide::General(s.srcBlend, s.dstBlend, shadedHi, _mm256_unpackhi_epi8(present, zero)));
        }
        _mm256_storeu_si256(at, rw_wide::Select(mask, out, present));
    }
    if constexpr (Depth) {
        if (zWrite) {
            const __m256 m = _mm256_castsi256_ps(mask);
            _mm256_storeu_ps(depths, _mm256_or_ps(_mm256_and_ps(m, z), _mm256_andnot_ps(m, _mm256_loadu_ps(depths))));
        }
    }
}

#endif

// One span of a row. Depth is divided out at every pixel, texture position
// and colours at every kRun pixels; the texel is read in integers, and the
// screen only where the blend needs it. Runs go four pixels at a time where
// they can, else one at a time, with the same figures. Everything the loop
// uses is held in locals: the writes to the screen could otherwise alias it.
template <TexelMode T, BlendMode B, bool AlphaTest, bool Depth>
void DrawSpan(const SpanSetup& setup, RwReal* start, RwInt64 count, [[maybe_unused]] RwInt64 room, RwUInt8* screen,
              RwReal* depth) {
    constexpr bool kTextured = T != TexelMode::None;
    const PixelStates s = *setup.states;
    const RwSoftwareTexels texels = setup.texels;
    const bool zTest = setup.zTest;
    const bool zWrite = setup.zWrite;
    [[maybe_unused]] const bool quads = setup.quads;
    [[maybe_unused]] const bool wide = setup.wide;
    RwReal a[kAttrs + 1];
    RwReal step[kAttrs + 1];
    for (int k = 0; k <= kAttrs; ++k) {
        a[k] = start[k];
        step[k] = setup.step[k];
    }
    RunPoint from = PointAt(a, texels, kTextured);
    for (RwInt64 n = 0; n < count;) {
        const RwInt64 len = std::min(kRun, count - n);
        RunSteps r{};
        r.q = a[0];
        r.zq = a[1];
        r.dq = step[0];
        r.dzq = step[1];
        for (int k = 0; k <= kAttrs; ++k) a[k] += step[k] * static_cast<RwReal>(len);
        const RunPoint to = PointAt(a, texels, kTextured);
        r.u = from.u;
        r.v = from.v;
        // Whole runs step by a shift; only a span's last run divides.
        if (len == kRun) {
            r.du = (to.u - from.u) >> kRunShift;
            r.dv = (to.v - from.v) >> kRunShift;
            for (int k = 0; k < 4; ++k) r.dc[k] = (to.c[k] - from.c[k]) >> kRunShift;
        } else {
            r.du = DivideByRun(to.u - from.u, len);
            r.dv = DivideByRun(to.v - from.v, len);
            for (int k = 0; k < 4; ++k) r.dc[k] = DivideByRun(to.c[k] - from.c[k], len);
        }
        for (int k = 0; k < 4; ++k) r.c[k] = from.c[k];
#if defined(RW_SPAN_WIDE)
        if (wide && n + kRun <= room && QuadRun<T, B>(quads, texels, r)) {
            ShadeOcts<T, B, AlphaTest, Depth>(s, texels, zTest, zWrite, r, len, screen + n * 4,
                                              Depth ? depth + n : nullptr);
            n += len;
            from = to;
            continue;
        }
#endif
#if defined(__SSE2__)
        if (n + ((len + 3) & ~RwInt64{3}) <= room && QuadRun<T, B>(quads, texels, r)) {
            ShadeQuads<T, B, AlphaTest, Depth>(s, texels, zTest, zWrite, r, len, screen + n * 4,
                                               Depth ? depth + n : nullptr);
            n += len;
            from = to;
            continue;
        }
#endif
        ShadePixels<T, B, AlphaTest, Depth>(s, texels, zTest, zWrite, r, n, n + len, screen, depth);
        n += len;
        from = to;
    }
}

template <TexelMode T, BlendMode B, bool AlphaTest>
SpanFunction ChooseByDepth(bool zTest) {
    return zTest ? &DrawSpan<T, B, AlphaTest, true> : &DrawSpan<T, B, AlphaTest, false>;
}

template <TexelMode T, BlendMode B>
SpanFunction ChooseByAlphaTest(bool alphaTest, bool zTest) {
    return alphaTest ? ChooseByDepth<T, B, true>(zTest) : ChooseByDepth<T, B, false>(zTest);
}

template <TexelMode T>
SpanFunction ChooseByBlend(BlendMode blend, bool alphaTest, bool zTest) {
    switch (blend) {
        case BlendMode::Opaque: return ChooseByAlphaTest<T, BlendMode::Opaque>(alphaTest, zTest);
        case BlendMode::Alpha: return ChooseByAlphaTest<T, BlendMode::Alpha>(alphaTest, zTest);
        default: return ChooseByAlphaTest<T, BlendMode::General>(alphaTest, zTest);
    }
}

}  // namespace

SpanFunction ChooseSpan(TexelMode texels, BlendMode blend, bool alphaTest, bool zTest) {
    switch (texels) {
        case TexelMode::None: return ChooseByBlend<TexelMode::None>(blend, alphaTest, zTest);
        case TexelMode::Nearest: return ChooseByBlend<TexelMode::Nearest>(blend, alphaTest, zTest);
        default: return ChooseByBlend<TexelMode::Linear>(blend, alphaTest, zTest);
    }
}

}  // namespace rw_span

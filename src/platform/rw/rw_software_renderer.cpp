#include "platform/rw/rw_software_renderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rp_uv_anim.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_band_workers.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_span_wide.h"
#include "platform/rw/rw_texture.h"
#include "platform/rw/rw_v3d.h"

namespace {

// Sub-pixel precision of the fill: positions snap to 1/16 pixel, so edge
// tests are exact integers and shared edges split pixels without gaps or
// overlap.
constexpr RwInt64 kSub = 16;
// Screen positions beyond this many pixels are refused (only screen-space
// callers can reach them; camera-space triangles are cut at the guard band).
constexpr RwReal kMaxScreen = 1.0e6f;

RwSoftwareAtomicLightsSelect g_lightsSelect = nullptr;
RwSoftwareFillObserver g_fillObserver = nullptr;
RwSoftwareRendererSettings g_settings;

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

RwInt64 FloorDiv(RwInt64 a, RwInt64 b) {
    RwInt64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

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

// The colour target and, when it covers the target, the depth buffer.
struct FillTargets {
    RwRaster* colour;
    RwRaster* depth;
};

// A triangle snapped to sub-pixel positions, wound so that its area is positive.
struct SnappedTriangle {
    RwInt64 x[3];
    RwInt64 y[3];
    const RwSoftwareVertex* v[3];
    RwInt64 area;
};

// The pixels of the target that the triangle's bounds touch.
struct PixelBox {
    RwInt64 x0;
    RwInt64 x1;
    RwInt64 y0;
    RwInt64 y1;
};

// Attributes divided by depth, so that their screen-linear blend divided by
// the blended 1/depth gives the perspective-correct value.
constexpr int kAttrs = 7;  // z, u, v, r, g, b, a
struct Interpolants {
    RwReal q[3];
    RwReal attr[3][kAttrs];
    double invArea;
};

// Edge k runs from corner k+1 to corner k+2 and weighs corner k: its value at
// the first pixel centre of the current row, its steps, and the top-left bias.
struct EdgeWalk {
    RwInt64 row[3];
    RwInt64 stepX[3];
    RwInt64 stepY[3];
    RwInt64 bias[3];
    double invStep[3];  // 1 / |stepX|, 0 for a level edge: rows divide by a product
};

bool FindTargets(RwCamera* camera, FillTargets* out) {
    RwRaster* target = camera != nullptr ? RwCameraGetRaster(camera) : nullptr;
    if (target == nullptr || target->pixels == nullptr || target->width <= 0 || target->height <= 0) {
        return false;
    }
    RwRaster* depth = RwCameraGetZRaster(camera);
    if (depth != nullptr && (depth->pixels == nullptr || depth->width < target->width ||
                             depth->height < target->height)) {
        depth = nullptr;
    }
    *out = FillTargets{target, depth};
    return true;
}

// Snaps the corners, refuses a degenerate, culled or off-range triangle and
// winds the rest one way.
bool SnapTriangle(const RwSoftwareVertex* a, const RwSoftwareVertex* b, const RwSoftwareVertex* c,
                  SnappedTriangle* t) {
    for (const RwSoftwareVertex* v : {a, b, c}) {
        if (!(std::fabs(v->x) < kMaxScreen) || !(std::fabs(v->y) < kMaxScreen)) {
            return false;
        }
    }
    *t = SnappedTriangle{{std::llround(a->x * kSub), std::llround(b->x * kSub), std::llround(c->x * kSub)},
                         {std::llround(a->y * kSub), std::llround(b->y * kSub), std::llround(c->y * kSub)},
                         {a, b, c},
                         0};
    t->area = (t->x[1] - t->x[0]) * (t->y[2] - t->y[0]) - (t->y[1] - t->y[0]) * (t->x[2] - t->x[0]);
    if (t->area == 0) {
        return false;
    }
    const std::uintptr_t cull = RwRenderStateValue(rwRENDERSTATECULLMODE);
    if ((cull == rwCULLMODECULLBACK && t->area > 0) || (cull == rwCULLMODECULLFRONT && t->area < 0)) {
        return false;
    }
    if (t->area < 0) {
        std::swap(t->x[1], t->x[2]);
        std::swap(t->y[1], t->y[2]);
        std::swap(t->v[1], t->v[2]);
        t->area = -t->area;
    }
    return true;
}

// The pixel centres inside the triangle's bounds, clipped to the target.
bool BoxPixels(const SnappedTriangle& t, const RwRaster& target, PixelBox* box) {
    const RwInt64 minX = std::min({t.x[0], t.x[1], t.x[2]});
    const RwInt64 maxX = std::max({t.x[0], t.x[1], t.x[2]});
    const RwInt64 minY = std::min({t.y[0], t.y[1], t.y[2]});
    const RwInt64 maxY = std::max({t.y[0], t.y[1], t.y[2]});
    box->x0 = std::max<RwInt64>(0, FloorDiv(minX - kSub / 2 + kSub - 1, kSub));
    box->x1 = std::min<RwInt64>(target.width - 1, FloorDiv(maxX - kSub / 2, kSub));
    box->y0 = std::max<RwInt64>(0, FloorDiv(minY - kSub / 2 + kSub - 1, kSub));
    box->y1 = std::min<RwInt64>(target.height - 1, FloorDiv(maxY - kSub / 2, kSub));
    return box->x0 <= box->x1 && box->y0 <= box->y1;
}

PixelStates ReadPixelStates(const RwSoftwareTexture& texture) {
    PixelStates s{};
    s.zTest = RwRenderStateValue(rwRENDERSTATEZTESTENABLE) != 0;
    s.zWrite = RwRenderStateValue(rwRENDERSTATEZWRITEENABLE) != 0;
    s.textured = RwSoftwareTextureUsable(texture);
    s.blend = RwRenderStateValue(rwRENDERSTATEVERTEXALPHAENABLE) != 0 || s.textured;
    s.srcBlend = static_cast<RwInt32>(RwRenderStateValue(rwRENDERSTATESRCBLEND));
    s.dstBlend = static_cast<RwInt32>(RwRenderStateValue(rwRENDERSTATEDESTBLEND));
    s.alphaBlend = s.srcBlend == rwBLENDSRCALPHA && s.dstBlend == rwBLENDINVSRCALPHA;
    s.alphaFunction = RwRenderStateValue(rwRENDERSTATEALPHATESTFUNCTION);
    s.alphaRef = static_cast<RwInt32>(RwRenderStateValue(rwRENDERSTATEALPHATESTFUNCTIONREF) & 0xFFu);
    return s;
}

// Fog goes by the fog states and the camera's fog and far planes; the fog
// colour is the packed word 0xAARRGGBB. A triangle wholly before the fog
// plane (its depths lie between its corners') takes none and skips the
// per-pixel fog sums.
void ReadFogStates(const RwCamera* camera, const RwReal* cornerQ, PixelStates* s) {
    s->fog = false;
    if (camera == nullptr || camera->projection == rwPARALLEL || RwRenderStateValue(rwRENDERSTATEFOGENABLE) == 0 ||
        RwRenderStateValue(rwRENDERSTATEFOGTYPE) != rwFOGTYPELINEAR)
        return;
    const RwReal range = camera->farPlane - camera->fogPlane;
    if (!(range > 0.0f) || !std::isfinite(range)) return;
    const RwReal farthestQ = std::min({cornerQ[0], cornerQ[1], cornerQ[2]});
    if (farthestQ * camera->fogPlane >= 1.0f) return;
    const auto colour = static_cast<RwUInt32>(RwRenderStateValue(rwRENDERSTATEFOGCOLOR));
    s->fog = true;
    s->fogFar = camera->farPlane;
    s->fogScale = 1.0f / range;
    s->fogColour[0] = (colour >> 16) & 0xFFu;
    s->fogColour[1] = (colour >> 8) & 0xFFu;
    s->fogColour[2] = colour & 0xFFu;
}

// A pixel's colour (0..255, alpha kept) toward the fog colour by its depth
// (q is 1 / camera depth).
inline void ApplyFog(const PixelStates& s, RwReal q, RwUInt32* colour) {
    const RwReal depth = q > 0.0f ? 1.0f / q : s.fogFar;
    const RwReal clear = std::clamp((s.fogFar - depth) * s.fogScale, 0.0f, 1.0f);
    const auto keep = static_cast<RwUInt32>(clear * 256.0f + 0.5f);
    for (int k = 0; k < 3; ++k) colour[k] = (colour[k] * keep + s.fogColour[k] * (256u - keep) + 128u) >> 8;
}

Interpolants PrepareInterpolants(const SnappedTriangle& t) {
    Interpolants in{};
    for (int k = 0; k < 3; ++k) {
        const RwSoftwareVertex* v = t.v[k];
        in.q[k] = v->q > 0.0f && std::isfinite(v->q) ? v->q : 1.0f;
        const RwReal values[kAttrs] = {v->z, v->u, v->v, v->r, v->g, v->b, v->a};
        for (int n = 0; n < kAttrs; ++n) in.attr[k][n] = values[n] * in.q[k];
    }
    in.invArea = 1.0 / static_cast<double>(t.area);
    return in;
}

// Edge values at the box's first pixel centre, their steps, and the bias that
// gives a pixel centre on a shared edge to one of the two triangles only.
EdgeWalk StartEdgeWalk(const SnappedTriangle& t, const PixelBox& box) {
    EdgeWalk w{};
    const RwInt64 startX = box.x0 * kSub + kSub / 2;
    const RwInt64 startY = box.y0 * kSub + kSub / 2;
    for (int k = 0; k < 3; ++k) {
        const int i = (k + 1) % 3;
        const int j = (k + 2) % 3;
        const RwInt64 dx = t.x[j] - t.x[i];
        const RwInt64 dy = t.y[j] - t.y[i];
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        w.bias[k] = topLeft ? 0 : -1;
        w.row[k] = dx * (startY - t.y[i]) - dy * (startX - t.x[i]);
        w.stepX[k] = -dy * kSub;
        w.stepY[k] = dx * kSub;
        w.invStep[k] = dy != 0 ? 1.0 / static_cast<double>(std::abs(w.stepX[k])) : 0.0;
    }
    return w;
}

// a / b for a >= 0 and b > 0, given inv = 1 / b: a double estimate, made
// exact by the integer test (edge values stay inside the 53 bits a double
// holds exactly, so the estimate is off by one at most).
inline RwInt64 DividePositive(RwInt64 a, RwInt64 b, double inv) {
    RwInt64 q = static_cast<RwInt64>(static_cast<double>(a) * inv);
    while (q > 0 && q * b > a) --q;
    while ((q + 1) * b <= a) ++q;
    return q;
}

// The run [lo, hi] of pixels of the current row (offsets from the box's left
// column) inside all three edges, solved exactly from the edge values:
// e + bias + step * n >= 0. Empty when lo > hi. An edge that leaves the whole
// row inside, or the whole row outside, needs no division.
void RowSpan(const EdgeWalk& w, RwInt64 width, RwInt64* lo, RwInt64* hi) {
    *lo = 0;
    *hi = width;
    for (int k = 0; k < 3 && *lo <= *hi; ++k) {
        const RwInt64 value = w.row[k] + w.bias[k];
        const RwInt64 step = w.stepX[k];
        if (step > 0) {
            // Inside from n = ceil(-value / step) on.
            if (value >= 0) continue;
            if (value + step * *hi < 0) {
                *hi = -1;
            } else {
                *lo = std::max(*lo, DividePositive(-value + step - 1, step, w.invStep[k]));
            }
        } else if (step < 0) {
            // Inside up to n = floor(value / -step).
            if (value < 0) {
                *hi = -1;
            } else if (value + step * *hi < 0) {
                *hi = std::min(*hi, DividePositive(value, -step, w.invStep[k]));
            }
        } else if (value < 0) {
            *hi = -1;
        }
    }
}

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

using SpanFunction = void (*)(const SpanSetup&, RwReal*, RwInt64, RwInt64, RwUInt8*, RwReal*);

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

SpanFunction ChooseSpan(TexelMode texels, BlendMode blend, bool alphaTest, bool zTest) {
    switch (texels) {
        case TexelMode::None: return ChooseByBlend<TexelMode::None>(blend, alphaTest, zTest);
        case TexelMode::Nearest: return ChooseByBlend<TexelMode::Nearest>(blend, alphaTest, zTest);
        default: return ChooseByBlend<TexelMode::Linear>(blend, alphaTest, zTest);
    }
}

// The attributes over depth at a pixel whose edge values are e (0 is q).
void AttributesAt(const RwInt64* e, const Interpolants& in, RwReal* a) {
    const double l0 = static_cast<double>(e[0]) * in.invArea;
    const double l1 = static_cast<double>(e[1]) * in.invArea;
    const double l2 = 1.0 - l0 - l1;
    a[0] = static_cast<RwReal>(l0 * in.q[0] + l1 * in.q[1] + l2 * in.q[2]);
    for (int n = 0; n < kAttrs; ++n) {
        a[n + 1] = static_cast<RwReal>(l0 * in.attr[0][n] + l1 * in.attr[1][n] + l2 * in.attr[2][n]);
    }
}

// A triangle made ready for its rows, everything by value, so that its rows
// can be drawn later and band by band.
struct FillJob {
    PixelStates states;
    SpanSetup setup;
    Interpolants in;
    EdgeWalk walk;  // at the box's first row
    PixelBox box;
    SpanFunction span;
    RwUInt8* colour;
    std::ptrdiff_t colourStride;
    RwInt64 width;
    RwUInt8* depth;  // null: no depth buffer
    std::ptrdiff_t depthStride;
};

// The job's rows from `top` to `bottom` (inclusive, clipped to its box). A
// row's span depends on nothing but its own edge values, so rows drawn in
// any split give exactly the pixels of one pass.
void DrawRows(const FillJob& job, RwInt64 top, RwInt64 bottom) {
    const PixelBox& box = job.box;
    const RwInt64 from = std::max(top, box.y0);
    const RwInt64 to = std::min(bottom, box.y1);
    if (from > to) return;
    SpanSetup setup = job.setup;
    setup.states = &job.states;
    EdgeWalk w = job.walk;
    for (int k = 0; k < 3; ++k) w.row[k] = job.walk.row[k] + job.walk.stepY[k] * (from - box.y0);
    for (RwInt64 py = from; py <= to; ++py) {
        RwInt64 lo = 0;
        RwInt64 hi = 0;
        RowSpan(w, box.x1 - box.x0, &lo, &hi);
        if (lo <= hi) {
            RwUInt8* row = job.colour + py * job.colourStride;
            auto* zrow = job.depth != nullptr ? reinterpret_cast<RwReal*>(job.depth + py * job.depthStride) : nullptr;
            const RwInt64 e[3] = {w.row[0] + w.stepX[0] * lo, w.row[1] + w.stepX[1] * lo,
                                  w.row[2] + w.stepX[2] * lo};
            RwReal attrs[kAttrs + 1];
            AttributesAt(e, job.in, attrs);
            const RwInt64 x = box.x0 + lo;
            job.span(setup, attrs, hi - lo + 1, job.width - x, row + x * 4, zrow != nullptr ? zrow + x : nullptr);
        }
        for (int k = 0; k < 3; ++k) w.row[k] += w.stepY[k];
    }
}

// Triangles for the band workers, in drawing order, in two halves: the
// workers draw one batch while the next fills the other half. Held only
// while the renderer draws in bands; a full half goes to the workers, and
// everything is drawn before anything else touches the pixels.
constexpr std::size_t kBatchJobs = 512;
std::vector<FillJob> g_pending;  // 2 * kBatchJobs while in bands
std::size_t g_fillBase = 0;      // the half being filled
std::size_t g_pendingCount = 0;  // its triangles
RwInt64 g_pendingRows = 0;       // one past the lowest row they reach

// Bands are strips of this many rows, taken by whichever worker is free
// next, so that a worker slowed by another program holds no one up.
constexpr RwInt64 kBandStrip = 16;

// The batch the workers draw, untouched by the caller until they are done.
struct Batch {
    const FillJob* jobs;
    std::size_t count;
    RwInt64 strips;
    std::atomic<RwInt64> next;  // the next strip to take
};
Batch g_inFlight{nullptr, 0, 0, {0}};

void DrawBatchStrips(void* data, int, int) {
    Batch& batch = *static_cast<Batch*>(data);
    for (RwInt64 strip = batch.next++; strip < batch.strips; strip = batch.next++) {
        const RwInt64 top = strip * kBandStrip;
        for (std::size_t i = 0; i < batch.count; ++i) DrawRows(batch.jobs[i], top, top + kBandStrip - 1);
    }
}

// Hands the half being filled to the workers (after the batch before it)
// and goes on in the other half.
void StartBatch() {
    if (g_pendingCount == 0) return;
    RwBandWorkersWait();
    g_inFlight.jobs = g_pending.data() + g_fillBase;
    g_inFlight.count = g_pendingCount;
    g_inFlight.strips = (g_pendingRows + kBandStrip - 1) / kBandStrip;
    g_inFlight.next = 0;
    RwBandWorkersStart(&DrawBatchStrips, &g_inFlight);
    g_fillBase = g_fillBase == 0 ? kBatchJobs : 0;
    g_pendingCount = 0;
    g_pendingRows = 0;
}

void FlushPending() {
    StartBatch();
    RwBandWorkersWait();
}

void Fill(RwCamera* camera, const RwSoftwareVertex* a, const RwSoftwareVertex* b, const RwSoftwareVertex* c,
          const RwSoftwareTexture& texture) {
    FillTargets targets{};
    SnappedTriangle t{};
    PixelBox box{};
    if (!FindTargets(camera, &targets) || !SnapTriangle(a, b, c, &t) || !BoxPixels(t, *targets.colour, &box)) {
        return;
    }
    if (g_fillObserver != nullptr) {
        const RwSoftwareVertex* const corners[3] = {a, b, c};
        g_fillObserver(corners, texture);
    }
    const bool banded = RwBandWorkersCount() > 0;
    FillJob single;
    FillJob& job = banded ? g_pending[g_fillBase + g_pendingCount] : single;
    job.states = ReadPixelStates(texture);
    const PixelStates& s = job.states;
    job.in = PrepareInterpolants(t);
    const Interpolants& in = job.in;
    ReadFogStates(camera, in.q, &job.states);
    job.walk = StartEdgeWalk(t, box);
    const EdgeWalk& w = job.walk;
    job.box = box;
    const RwRaster* target = targets.colour;
    const RwRaster* depth = targets.depth;
    job.colour = target->pixels;
    job.colourStride = target->stride;
    job.width = target->width;
    job.depth = depth != nullptr ? depth->pixels : nullptr;
    job.depthStride = depth != nullptr ? depth->stride : 0;
    // The depth buffer is read or written: the test and the write then go by
    // the states, which stay the same along the triangle.
    const bool zTest = depth != nullptr && (s.zTest || s.zWrite);
    SpanSetup& setup = job.setup;
    setup = SpanSetup{};
    setup.states = &s;
    setup.zTest = s.zTest;
    setup.zWrite = s.zWrite;
    TexelMode mode = TexelMode::None;
    if (s.textured) {
        setup.texels = RwSoftwarePrepareTexels(texture);
        mode = RwSoftwareFilterIsLinear(texture.filter) ? TexelMode::Linear : TexelMode::Nearest;
    }
    setup.quads = g_settings.quadSpans && (!s.textured || RwSoftwareQuadTexels(setup.texels));
#if defined(RW_SPAN_WIDE)
    setup.wide = setup.quads && g_settings.wideSpans && rw_wide::Available();
#endif
    const BlendMode blend = !s.blend ? BlendMode::Opaque : s.alphaBlend ? BlendMode::Alpha : BlendMode::General;
    const bool alphaTest = s.alphaFunction != 0 && s.alphaFunction != rwALPHATESTFUNCTIONALWAYS;
    job.span = ChooseSpan(mode, blend, alphaTest, zTest);
    {
        const double dl0 = static_cast<double>(w.stepX[0]) * in.invArea;
        const double dl1 = static_cast<double>(w.stepX[1]) * in.invArea;
        setup.step[0] = static_cast<RwReal>(dl0 * (in.q[0] - in.q[2]) + dl1 * (in.q[1] - in.q[2]));
        for (int n = 0; n < kAttrs; ++n) {
            setup.step[n + 1] = static_cast<RwReal>(dl0 * (in.attr[0][n] - in.attr[2][n]) +
                                                    dl1 * (in.attr[1][n] - in.attr[2][n]));
        }
    }
    if (!banded) {
        DrawRows(job, box.y0, box.y1);
        return;
    }
    g_pendingRows = std::max(g_pendingRows, box.y1 + 1);
    if (++g_pendingCount == kBatchJobs) StartBatch();
}

// Signed distance inside clip plane p (0 near, 1 far, 2..5 guard band).
RwReal PlaneDistance(const RwCamera* camera, int p, const RwV3d& c) {
    const bool parallel = camera->projection == rwPARALLEL;
    const RwReal reach = parallel ? 1.0f : c.z;
    const RwReal gx = rwSOFTWAREGUARDBAND * camera->viewWindow.x * reach;
    const RwReal gy = rwSOFTWAREGUARDBAND * camera->viewWindow.y * reach;
    const RwReal x = c.x - camera->viewOffset.x * reach;
    const RwReal y = c.y - camera->viewOffset.y * reach;
    switch (p) {
        case 0: {
            const RwReal nearZ = parallel ? camera->nearPlane : std::max(camera->nearPlane, 1.0e-4f);
            return c.z - nearZ;
        }
        case 1: return camera->farPlane - c.z;
        case 2: return gx - x;
        case 3: return gx + x;
        case 4: return gy - y;
        default: return gy + y;
    }
}

RwSoftwareCameraVertex Lerp(const RwSoftwareCameraVertex& a, const RwSoftwareCameraVertex& b, RwReal t) {
    auto mix = [t](RwReal x, RwReal y) { return x + (y - x) * t; };
    return RwSoftwareCameraVertex{
        RwV3d{mix(a.position.x, b.position.x), mix(a.position.y, b.position.y), mix(a.position.z, b.position.z)},
        mix(a.u, b.u), mix(a.v, b.v), mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

constexpr int kClipPlanes = 6;
// A triangle cut by six planes keeps at most nine corners; the room beyond
// that only guards against rounding that makes a cut polygon non-convex.
constexpr int kMaxPolygon = 16;

RwSoftwareTexture TextureOf(const RpMaterial* material, bool hasTexCoords) {
    const RwTexture* texture = material != nullptr ? material->texture : nullptr;
    if (texture == nullptr || !hasTexCoords) {
        return RwSoftwareTexture{nullptr, 0, 0, 0};
    }
    const RwUInt32 fa = texture->filterAddressing;
    return RwSoftwareTexture{texture->raster, fa & 0xFFu, (fa >> 8) & 0xFu, (fa >> 12) & 0xFu};
}

void TransformUV(const RpMaterial* material, RwReal* u, RwReal* v) {
    const RwReal* m = material != nullptr ? RpMaterialUVAnimGetTransform(material) : nullptr;
    if (m == nullptr) {
        return;
    }
    const RwReal u0 = *u;
    const RwReal v0 = *v;
    *u = m[0] * u0 + m[1] * v0 + m[2];
    *v = m[3] * u0 + m[4] * v0 + m[5];
}

// Runs of a sector's triangles with the boxes of their corners and the
// materials they hold (bit matIndex % 64), for skipping before transforms.
struct SectorRun {
    RwBBox box;
    std::uint64_t materials;
};

}  // namespace

// The runs follow the header in one block.
struct RwSoftwareSectorRuns {
    // What the runs were made from: other arrays or counts make them anew.
    const RwV3d* vertices;
    const RpTriangle* triangles;
    RwInt32 numVertices;
    RwInt32 numTriangles;
};

namespace {

static_assert(sizeof(RwSoftwareSectorRuns) % alignof(SectorRun) == 0, "the runs follow the header aligned");

SectorRun* RunsOf(RwSoftwareSectorRuns* runs) { return reinterpret_cast<SectorRun*>(runs + 1); }

// The sector's runs, made on first use; null when there is no memory for
// them (every triangle is then transformed).
RwSoftwareSectorRuns* SectorRuns(RpWorldSector* sector) {
    RwSoftwareSectorRuns* runs = sector->renderRuns;
    if (runs != nullptr && runs->vertices == sector->vertices && runs->triangles == sector->triangles &&
        runs->numVertices == sector->numVertices && runs->numTriangles == sector->numTriangles) {
        return runs;
    }
    RwSoftwareSectorRunsFree(sector);
    const RwInt32 count = (sector->numTriangles + rwSOFTWARESECTORRUN - 1) / rwSOFTWARESECTORRUN;
    const std::size_t bytes = sizeof(RwSoftwareSectorRuns) + sizeof(SectorRun) * static_cast<std::size_t>(count);
    void* memory = RwMalloc(bytes, rwMEMHINTDUR_EVENT);
    if (memory == nullptr) return nullptr;
    runs = static_cast<RwSoftwareSectorRuns*>(memory);
    runs->vertices = sector->vertices;
    runs->triangles = sector->triangles;
    runs->numVertices = sector->numVertices;
    runs->numTriangles = sector->numTriangles;
    SectorRun* const all = RunsOf(runs);
    for (RwInt32 r = 0; r < count; ++r) {
        SectorRun& run = all[r];
        run.materials = 0;
        bool any = false;
        const RwInt32 end = std::min(sector->numTriangles, (r + 1) * rwSOFTWARESECTORRUN);
        for (RwInt32 t = r * rwSOFTWARESECTORRUN; t < end; ++t) {
            const RpTriangle& tri = sector->triangles[t];
            run.materials |= std::uint64_t{1} << (tri.matIndex % 64u);
            for (const RwUInt16 i : tri.vertIndex) {
                if (i >= sector->numVertices) continue;
                const RwV3d& p = sector->vertices[i];
                if (!any) {
                    run.box = RwBBox{p, p};
                    any = true;
                }
                run.box.inf = RwV3d{std::fmin(run.box.inf.x, p.x), std::fmin(run.box.inf.y, p.y),
                                    std::fmin(run.box.inf.z, p.z)};
                run.box.sup = RwV3d{std::fmax(run.box.sup.x, p.x), std::fmax(run.box.sup.y, p.y),
                                    std::fmax(run.box.sup.z, p.z)};
            }
        }
        // A run whose corners are all out of range draws nothing: no materials.
        if (!any) run.materials = 0;
    }
    sector->renderRuns = runs;
    return runs;
}

// True when a world box lies wholly outside the camera's view (widened a
// little, so that rounding cannot drop a triangle that reaches a pixel):
// its camera-space bounds (centre and the box's reach along each camera
// axis) lie past one of the view's planes, as the clipper's planes stand.
bool OutOfView(const RwCamera* camera, const RwBBox& box) {
    const RwMatrix& m = camera->viewMatrix;
    const RwV3d centre{(box.inf.x + box.sup.x) * 0.5f, (box.inf.y + box.sup.y) * 0.5f, (box.inf.z + box.sup.z) * 0.5f};
    const RwV3d half{(box.sup.x - box.inf.x) * 0.5f, (box.sup.y - box.inf.y) * 0.5f, (box.sup.z - box.inf.z) * 0.5f};
    RwV3d c{};
    RwV3dTransformPoint(&c, &centre, &m);
    const RwReal ex = std::fabs(half.x * m.right.x) + std::fabs(half.y * m.up.x) + std::fabs(half.z * m.at.x);
    const RwReal ey = std::fabs(half.x * m.right.y) + std::fabs(half.y * m.up.y) + std::fabs(half.z * m.at.y);
    const RwReal ez = std::fabs(half.x * m.right.z) + std::fabs(half.y * m.up.z) + std::fabs(half.z * m.at.z);
    const RwReal zMin = c.z - ez;
    const RwReal zMax = c.z + ez;
    const RwReal slack = 1.0e-3f * (1.0f + std::fabs(zMin) + std::fabs(zMax));
    const bool parallel = camera->projection == rwPARALLEL;
    const RwReal nearZ = parallel ? camera->nearPlane : std::max(camera->nearPlane, 1.0e-4f);
    if (zMax < nearZ - slack || zMin > camera->farPlane + slack) return true;
    constexpr RwReal kWiden = 1.01f;
    const RwReal wx = kWiden * camera->viewWindow.x;
    const RwReal wy = kWiden * camera->viewWindow.y;
    const RwReal ox = camera->viewOffset.x;
    const RwReal oy = camera->viewOffset.y;
    if (parallel) {
        return c.x - ex - ox > wx + slack || c.x + ex - ox < -wx - slack || c.y - ey - oy > wy + slack ||
               c.y + ey - oy < -wy - slack;
    }
    // Inside plane by plane: (w + o) z - x >= 0, (w - o) z + x >= 0, the
    // largest value over the box taken at its corner furthest in.
    auto most = [zMin, zMax](RwReal k) { return k * (k > 0.0f ? zMax : zMin); };
    return most(wx + ox) - (c.x - ex) < -slack || most(wx - ox) + (c.x + ex) < -slack ||
           most(wy + oy) - (c.y - ey) < -slack || most(wy - oy) + (c.y + ey) < -slack;
}

RwV3d FaceNormal(const RwV3d& a, const RwV3d& b, const RwV3d& c) {
    RwV3d e1{};
    RwV3d e2{};
    RwV3d n{};
    RwV3dSub(&e1, &b, &a);
    RwV3dSub(&e2, &c, &a);
    RwV3dCrossProduct(&n, &e1, &e2);
    RwV3dNormalize(&n, &n);
    return n;
}

}  // namespace

void RwSoftwareProjectCamera(const RwCamera* camera, const RwV3d* c, RwSoftwareVertex* out) {
    const RwRaster* raster = RwCameraGetRaster(camera);
    const RwReal halfW = raster != nullptr ? static_cast<RwReal>(raster->width) * 0.5f : 0.0f;
    const RwReal halfH = raster != nullptr ? static_cast<RwReal>(raster->height) * 0.5f : 0.0f;
    RwReal sx = c->x;
    RwReal sy = c->y;
    out->q = 1.0f;
    if (camera->projection != rwPARALLEL) {
        sx /= c->z;
        sy /= c->z;
        out->q = 1.0f / c->z;
    }
    // The frame's right vector points to the screen's left in a right-handed frame.
    out->x = halfW * (1.0f - (sx - camera->viewOffset.x) / camera->viewWindow.x);
    out->y = halfH * (1.0f - (sy - camera->viewOffset.y) / camera->viewWindow.y);
    out->z = c->z;
}

bool RwSoftwareProject(RwCamera* camera, const RwV3d* world, RwSoftwareVertex* out) {
    if (RwCameraGetRaster(camera) == nullptr) {
        return false;
    }
    const RwV3d c = RwCameraWorldToCameraSpace(camera, world);
    if (c.z < camera->nearPlane || c.z > camera->farPlane || (camera->projection != rwPARALLEL && c.z <= 0.0f)) {
        return false;
    }
    RwSoftwareProjectCamera(camera, &c, out);
    return true;
}

RwSoftwareTexture RwSoftwareTextureFromStates(const RwRaster* raster) {
    return RwSoftwareTexture{raster, static_cast<RwUInt32>(RwRenderStateValue(rwRENDERSTATETEXTUREFILTER)),
                             static_cast<RwUInt32>(RwRenderStateValue(rwRENDERSTATETEXTUREADDRESSU)),
                             static_cast<RwUInt32>(RwRenderStateValue(rwRENDERSTATETEXTUREADDRESSV))};
}

void RwSoftwareDrawTriangle(RwCamera* camera, const RwSoftwareVertex& a, const RwSoftwareVertex& b,
                            const RwSoftwareVertex& c, const RwRaster* texture) {
    Fill(camera, &a, &b, &c, RwSoftwareTextureFromStates(texture));
}

void RwSoftwareDrawTriangleTextured(RwCamera* camera, const RwSoftwareVertex& a, const RwSoftwareVertex& b,
                                    const RwSoftwareVertex& c, const RwSoftwareTexture& texture) {
    Fill(camera, &a, &b, &c, texture);
}

void RwSoftwareDrawCameraTriangle(RwCamera* camera, const RwSoftwareCameraVertex& a,
                                  const RwSoftwareCameraVertex& b, const RwSoftwareCameraVertex& c,
                                  const RwSoftwareTexture& texture) {
    if (camera == nullptr || RwCameraGetRaster(camera) == nullptr) {
        return;
    }
    RwSoftwareCameraVertex bufferA[kMaxPolygon];
    RwSoftwareCameraVertex bufferB[kMaxPolygon];
    RwSoftwareCameraVertex* in = bufferA;
    RwSoftwareCameraVertex* out = bufferB;
    in[0] = a;
    in[1] = b;
    in[2] = c;
    int count = 3;
    for (int p = 0; p < kClipPlanes && count >= 3; ++p) {
        RwReal d[kMaxPolygon];
        bool allInside = true;
        for (int i = 0; i < count; ++i) {
            d[i] = PlaneDistance(camera, p, in[i].position);
            if (!std::isfinite(d[i])) {
                return;
            }
            allInside = allInside && d[i] >= 0.0f;
        }
        if (allInside) {
            continue;
        }
        int n = 0;
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            if (d[i] >= 0.0f && n < kMaxPolygon) {
                out[n++] = in[i];
            }
            if ((d[i] >= 0.0f) != (d[j] >= 0.0f) && n < kMaxPolygon) {
                // Cut from the inside corner, so that two triangles sharing
                // the edge get the very same new corner.
                const int inside = d[i] >= 0.0f ? i : j;
                const int outside = inside == i ? j : i;
                out[n++] = Lerp(in[inside], in[outside], d[inside] / (d[inside] - d[outside]));
            }
        }
        std::swap(in, out);
        count = n;
    }
    if (count < 3) {
        return;
    }
    RwSoftwareVertex screen[kMaxPolygon];
    for (int i = 0; i < count; ++i) {
        RwSoftwareProjectCamera(camera, &in[i].position, &screen[i]);
        screen[i].u = in[i].u;
        screen[i].v = in[i].v;
        screen[i].r = in[i].r;
        screen[i].g = in[i].g;
        screen[i].b = in[i].b;
        screen[i].a = in[i].a;
    }
    for (int i = 1; i + 1 < count; ++i) {
        Fill(camera, &screen[0], &screen[i], &screen[i + 1], texture);
    }
}

void RwSoftwareRenderGeometry(const RwSoftwareGeometryDraw& draw) {
    RwCamera* camera = RwCameraGetCurrentCamera();
    RpGeometry* geometry = draw.geometry;
    if (camera == nullptr || geometry == nullptr || geometry->vertices == nullptr || draw.world == nullptr) {
        return;
    }
    RwDrawRecordAdd(RwDrawRecord{rwDRAWATOMIC, 3, geometry->numTriangles, camera, draw.record});
    const RwMatrix* ltm = draw.world;
    const RwUInt32 flags = geometry->flags;
    const bool lit = (flags & rpGEOMETRYLIGHT) != 0;
    for (RwInt32 t = 0; t < geometry->numTriangles; ++t) {
        const RpTriangle& tri = geometry->triangles[t];
        if (tri.vertIndex[0] >= geometry->numVertices || tri.vertIndex[1] >= geometry->numVertices ||
            tri.vertIndex[2] >= geometry->numVertices) {
            continue;
        }
        const RpMaterial* material = RpGeometryGetMaterial(geometry, tri.matIndex);
        if (draw.filter != nullptr && !draw.filter(material, draw.filterData)) {
            continue;
        }
        RwV3d world[3];
        for (int k = 0; k < 3; ++k) {
            RwV3dTransformPoint(&world[k], &geometry->vertices[tri.vertIndex[k]], ltm);
        }
        const RwV3d face = lit && geometry->normals == nullptr ? FaceNormal(world[0], world[1], world[2]) : RwV3d{};
        RwSoftwareCameraVertex v[3];
        for (int k = 0; k < 3; ++k) {
            const RwUInt16 i = tri.vertIndex[k];
            v[k].position = RwCameraWorldToCameraSpace(camera, &world[k]);
            RwV3d normal = face;
            if (lit && geometry->normals != nullptr) {
                RwV3dTransformVector(&normal, &geometry->normals[i], ltm);
                RwV3dNormalize(&normal, &normal);
            }
            RwReal colour[4];
            RwSoftwareVertexColour(flags, material, geometry->preLitLum != nullptr ? &geometry->preLitLum[i] : nullptr,
                                   lit ? &normal : nullptr, draw.lights, colour);
            if (draw.tint != nullptr) {
                for (int n = 0; n < 4; ++n) colour[n] = std::clamp(colour[n] * draw.tint[n], 0.0f, 255.0f);
            }
            v[k].r = colour[0];
            v[k].g = colour[1];
            v[k].b = colour[2];
            v[k].a = colour[3];
            v[k].u = geometry->texCoords != nullptr ? geometry->texCoords[i].u : 0.0f;
            v[k].v = geometry->texCoords != nullptr ? geometry->texCoords[i].v : 0.0f;
            TransformUV(material, &v[k].u, &v[k].v);
        }
        RwSoftwareDrawCameraTriangle(camera, v[0], v[1], v[2], TextureOf(material, geometry->texCoords != nullptr));
    }
}

void RwSoftwareRenderAtomicLit(RpAtomic* atomic, const RwSoftwareLights* lights) {
    if (atomic == nullptr) {
        return;
    }
    RwMatrix identity{};
    RwMatrixSetIdentity(&identity);
    RwFrame* frame = RpAtomicGetFrame(atomic);
    RwSoftwareGeometryDraw draw{};
    draw.geometry = RpAtomicGetGeometry(atomic);
    draw.world = frame != nullptr ? RwFrameGetLTM(frame) : &identity;
    draw.lights = lights;
    draw.record = atomic;
    RwSoftwareRenderGeometry(draw);
}

void RwSoftwareSetRendererSettings(const RwSoftwareRendererSettings& settings) {
    FlushPending();
    g_settings = settings;
    g_settings.threads = std::clamp(settings.threads, 1, rwSOFTWAREMAXTHREADS);
    // Threads beyond the first draw the bands; the first goes on with the
    // frame meanwhile.
    RwBandWorkersSetCount(g_settings.threads > 1 ? g_settings.threads : 0);
    g_fillBase = 0;
    g_pendingCount = 0;
    g_pendingRows = 0;
    if (g_settings.threads > 1) {
        g_pending.resize(2 * kBatchJobs);
    } else {
        g_pending = std::vector<FillJob>();
    }
}

void RwSoftwareFlush() {
    FlushPending();
}

RwSoftwareRendererSettings RwSoftwareGetRendererSettings() {
    return g_settings;
}

void RwSoftwareSetFillObserver(RwSoftwareFillObserver observer) {
    g_fillObserver = observer;
}

void RwSoftwareSetAtomicLightsSelect(RwSoftwareAtomicLightsSelect select) {
    g_lightsSelect = select;
}

void RwSoftwareRenderAtomic(RpAtomic* atomic) {
    RwCamera* camera = RwCameraGetCurrentCamera();
    if (camera == nullptr || atomic == nullptr) {
        return;
    }
    const RwSoftwareLights* chosen = g_lightsSelect != nullptr ? g_lightsSelect(atomic) : nullptr;
    if (chosen != nullptr) {
        RwSoftwareRenderAtomicLit(atomic, chosen);
        return;
    }
    RwSoftwareLights lights;
    const RpWorld* world = atomic->world != nullptr ? atomic->world : camera->world;
    RwSoftwareLightsFromWorld(&lights, world, rpLIGHTLIGHTATOMICS);
    RwSoftwareRenderAtomicLit(atomic, &lights);
}

void RwSoftwareRenderWorldSectorMaterial(RpWorldSector* sector, RwInt32 matIndex, const RwRGBA* colour) {
    RwCamera* camera = RwCameraGetCurrentCamera();
    if (camera == nullptr || sector == nullptr || sector->vertices == nullptr) {
        return;
    }
    RwInt32 count = sector->numTriangles;
    if (matIndex >= 0) {
        count = 0;
        for (RwInt32 t = 0; t < sector->numTriangles; ++t) count += sector->triangles[t].matIndex == matIndex;
    }
    RwDrawRecordAdd(RwDrawRecord{rwDRAWWORLDSECTOR, 3, count, camera, sector});
    const RpWorld* world = sector->world;
    RwUInt32 flags = world != nullptr ? world->flags : 0;
    if (colour != nullptr) {
        flags |= rpWORLDMODULATEMATERIALCOLOR;
    }
    const bool lit = (flags & rpWORLDLIGHT) != 0;
    RwSoftwareLights lights;
    RwSoftwareLightsFromWorld(&lights, lit ? world : nullptr, rpLIGHTLIGHTWORLD);
    // The view matrix as RwCameraWorldToCameraSpace has it.
    RwV3d origin{0.0f, 0.0f, 0.0f};
    (void)RwCameraWorldToCameraSpace(camera, &origin);
    RwSoftwareSectorRuns* runs = SectorRuns(sector);
    const std::uint64_t wanted = matIndex >= 0 ? std::uint64_t{1} << (static_cast<RwUInt32>(matIndex) % 64u) : ~0ull;
    for (RwInt32 t = 0; t < sector->numTriangles; ++t) {
        if (runs != nullptr && t % rwSOFTWARESECTORRUN == 0) {
            const SectorRun& run = RunsOf(runs)[t / rwSOFTWARESECTORRUN];
            if ((run.materials & wanted) == 0 || OutOfView(camera, run.box)) {
                t += rwSOFTWARESECTORRUN - 1;
                continue;
            }
        }
        const RpTriangle& tri = sector->triangles[t];
        if ((matIndex >= 0 && tri.matIndex != matIndex) || tri.vertIndex[0] >= sector->numVertices ||
            tri.vertIndex[1] >= sector->numVertices || tri.vertIndex[2] >= sector->numVertices) {
            continue;
        }
        const RpMaterial* material = world != nullptr ? RpWorldGetMaterial(world, tri.matIndex) : nullptr;
        // A given colour stands in for the material's.
        RpMaterial recoloured{};
        if (colour != nullptr) {
            if (material != nullptr) recoloured = *material;
            else recoloured.surfaceProps = RwSurfaceProperties{1.0f, 1.0f, 1.0f};
            recoloured.color = *colour;
        }
        const RpMaterial* shade = colour != nullptr ? &recoloured : material;
        const RwV3d* p[3] = {&sector->vertices[tri.vertIndex[0]], &sector->vertices[tri.vertIndex[1]],
                             &sector->vertices[tri.vertIndex[2]]};
        const RwV3d normal = lit ? FaceNormal(*p[0], *p[1], *p[2]) : RwV3d{};
        RwSoftwareCameraVertex v[3];
        for (int k = 0; k < 3; ++k) {
            const RwUInt16 i = tri.vertIndex[k];
            v[k].position = RwCameraWorldToCameraSpace(camera, p[k]);
            RwReal c[4];
            RwSoftwareVertexColour(flags, shade, sector->preLitLum != nullptr ? &sector->preLitLum[i] : nullptr,
                                   lit ? &normal : nullptr, &lights, c);
            v[k].r = c[0];
            v[k].g = c[1];
            v[k].b = c[2];
            v[k].a = c[3];
            v[k].u = sector->texCoords != nullptr ? sector->texCoords[i].u : 0.0f;
            v[k].v = sector->texCoords != nullptr ? sector->texCoords[i].v : 0.0f;
            TransformUV(material, &v[k].u, &v[k].v);
        }
        RwSoftwareDrawCameraTriangle(camera, v[0], v[1], v[2], TextureOf(material, sector->texCoords != nullptr));
    }
}

void RwSoftwareRenderWorldSector(RpWorldSector* sector) {
    RwSoftwareRenderWorldSectorMaterial(sector, -1, nullptr);
}

void RwSoftwareSectorRunsFree(RpWorldSector* sector) {
    if (sector == nullptr || sector->renderRuns == nullptr) return;
    RwFree(sector->renderRuns);
    sector->renderRuns = nullptr;
}

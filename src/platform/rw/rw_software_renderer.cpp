#include "platform/rw/rw_software_renderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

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
#include "platform/rw/rw_software_spans.h"
#include "platform/rw/rw_span_wide.h"
#include "platform/rw/rw_texture.h"
#include "platform/rw/rw_v3d.h"

namespace {

using namespace rw_span;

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

RwInt64 FloorDiv(RwInt64 a, RwInt64 b) {
    RwInt64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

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

// The memory a span loop may touch, checked whole before it runs: a
// sanitizer build leaves the loops' own accesses unchecked (see
// rw_software_spans.h), and every address they form lies inside these
// regions (their row from the span's start, the texture's texels).
#if defined(__SANITIZE_ADDRESS__)
[[noreturn]] void SpanMemoryFault(const void* bad, const char* what) {
    __asan_describe_address(const_cast<void*>(bad));
    std::fprintf(stderr, "rasteriser: a span's %s reaches memory outside its buffer at %p\n", what, bad);
    std::abort();
}

void CheckSpanMemory(const void* from, std::size_t bytes, const char* what) {
    if (const void* bad = __asan_region_is_poisoned(const_cast<void*>(from), bytes)) SpanMemoryFault(bad, what);
}

// Consecutive triangles mostly share their texture: it is checked again
// only when another comes.
void CheckTexels(const RwSoftwareTexels& t) {
    thread_local const RwUInt8* checked = nullptr;
    thread_local std::size_t checkedBytes = 0;
    if (t.pixels == nullptr || t.width <= 0 || t.height <= 0) return;
    const std::size_t bytes = static_cast<std::size_t>(t.stride) * static_cast<std::size_t>(t.height - 1) +
                              static_cast<std::size_t>(t.width) * 4;
    if (t.pixels == checked && bytes == checkedBytes) return;
    CheckSpanMemory(t.pixels, bytes, "texture");
    checked = t.pixels;
    checkedBytes = bytes;
}
#else
void CheckSpanMemory(const void*, std::size_t, const char*) {}
void CheckTexels(const RwSoftwareTexels&) {}
#endif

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
    if (job.states.textured) CheckTexels(setup.texels);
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
            // The loops touch the span's pixels, rounded up to their widest
            // step of eight, within the row.
            const auto reach = static_cast<std::size_t>(std::min(job.width - x, (hi - lo + 1 + 7) & ~RwInt64{7}));
            CheckSpanMemory(row + x * 4, reach * 4, "colour row");
            if (zrow != nullptr) CheckSpanMemory(zrow + x, reach * sizeof(RwReal), "depth row");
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

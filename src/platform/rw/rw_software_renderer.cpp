#include "platform/rw/rw_software_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rp_uv_anim.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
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
    bool blend;
    RwInt32 srcBlend;
    RwInt32 dstBlend;
    std::uintptr_t alphaFunction;
    RwInt32 alphaRef;
};

void Fill(RwCamera* camera, const RwSoftwareVertex* a, const RwSoftwareVertex* b, const RwSoftwareVertex* c,
          const RwSoftwareTexture& texture) {
    RwRaster* target = camera != nullptr ? RwCameraGetRaster(camera) : nullptr;
    if (target == nullptr || target->pixels == nullptr || target->width <= 0 || target->height <= 0) {
        return;
    }
    RwRaster* depth = RwCameraGetZRaster(camera);
    if (depth != nullptr && (depth->pixels == nullptr || depth->width < target->width ||
                             depth->height < target->height)) {
        depth = nullptr;
    }
    for (const RwSoftwareVertex* v : {a, b, c}) {
        if (!(std::fabs(v->x) < kMaxScreen) || !(std::fabs(v->y) < kMaxScreen)) {
            return;
        }
    }
    RwInt64 X[3] = {std::llround(a->x * kSub), std::llround(b->x * kSub), std::llround(c->x * kSub)};
    RwInt64 Y[3] = {std::llround(a->y * kSub), std::llround(b->y * kSub), std::llround(c->y * kSub)};
    const RwSoftwareVertex* v[3] = {a, b, c};
    RwInt64 area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0) {
        return;
    }
    const std::uintptr_t cull = RwRenderStateValue(rwRENDERSTATECULLMODE);
    if ((cull == rwCULLMODECULLBACK && area > 0) || (cull == rwCULLMODECULLFRONT && area < 0)) {
        return;
    }
    if (area < 0) {
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        std::swap(v[1], v[2]);
        area = -area;
    }
    // Edge k runs from corner k+1 to corner k+2 and weighs corner k.
    RwInt64 bias[3];
    for (int k = 0; k < 3; ++k) {
        const int i = (k + 1) % 3;
        const int j = (k + 2) % 3;
        const RwInt64 dx = X[j] - X[i];
        const RwInt64 dy = Y[j] - Y[i];
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        bias[k] = topLeft ? 0 : -1;
    }
    const RwInt64 minX = std::min({X[0], X[1], X[2]});
    const RwInt64 maxX = std::max({X[0], X[1], X[2]});
    const RwInt64 minY = std::min({Y[0], Y[1], Y[2]});
    const RwInt64 maxY = std::max({Y[0], Y[1], Y[2]});
    const RwInt64 px0 = std::max<RwInt64>(0, FloorDiv(minX - kSub / 2 + kSub - 1, kSub));
    const RwInt64 px1 = std::min<RwInt64>(target->width - 1, FloorDiv(maxX - kSub / 2, kSub));
    const RwInt64 py0 = std::max<RwInt64>(0, FloorDiv(minY - kSub / 2 + kSub - 1, kSub));
    const RwInt64 py1 = std::min<RwInt64>(target->height - 1, FloorDiv(maxY - kSub / 2, kSub));
    if (px0 > px1 || py0 > py1) {
        return;
    }

    PixelStates s{};
    s.zTest = RwRenderStateValue(rwRENDERSTATEZTESTENABLE) != 0;
    s.zWrite = RwRenderStateValue(rwRENDERSTATEZWRITEENABLE) != 0;
    const bool textured = RwSoftwareTextureUsable(texture);
    s.blend = RwRenderStateValue(rwRENDERSTATEVERTEXALPHAENABLE) != 0 || textured;
    s.srcBlend = static_cast<RwInt32>(RwRenderStateValue(rwRENDERSTATESRCBLEND));
    s.dstBlend = static_cast<RwInt32>(RwRenderStateValue(rwRENDERSTATEDESTBLEND));
    s.alphaFunction = RwRenderStateValue(rwRENDERSTATEALPHATESTFUNCTION);
    s.alphaRef = static_cast<RwInt32>(RwRenderStateValue(rwRENDERSTATEALPHATESTFUNCTIONREF) & 0xFFu);

    // Attributes divided by depth, so that their screen-linear blend divided
    // by the blended 1/depth gives the perspective-correct value.
    constexpr int kAttrs = 7;  // z, u, v, r, g, b, a
    RwReal q[3];
    RwReal attr[3][kAttrs];
    for (int k = 0; k < 3; ++k) {
        q[k] = v[k]->q > 0.0f && std::isfinite(v[k]->q) ? v[k]->q : 1.0f;
        const RwReal values[kAttrs] = {v[k]->z, v[k]->u, v[k]->v, v[k]->r, v[k]->g, v[k]->b, v[k]->a};
        for (int n = 0; n < kAttrs; ++n) attr[k][n] = values[n] * q[k];
    }
    const double invArea = 1.0 / static_cast<double>(area);

    // Edge values at the first pixel centre of the box and their steps.
    RwInt64 rowE[3];
    RwInt64 stepX[3];
    RwInt64 stepY[3];
    const RwInt64 startX = px0 * kSub + kSub / 2;
    const RwInt64 startY = py0 * kSub + kSub / 2;
    for (int k = 0; k < 3; ++k) {
        const int i = (k + 1) % 3;
        const int j = (k + 2) % 3;
        rowE[k] = (X[j] - X[i]) * (startY - Y[i]) - (Y[j] - Y[i]) * (startX - X[i]);
        stepX[k] = -(Y[j] - Y[i]) * kSub;
        stepY[k] = (X[j] - X[i]) * kSub;
    }

    const bool alphaBlend = s.srcBlend == rwBLENDSRCALPHA && s.dstBlend == rwBLENDINVSRCALPHA;
    for (RwInt64 py = py0; py <= py1; ++py) {
        RwUInt8* row = target->pixels + py * target->stride;
        auto* zrow = depth != nullptr ? reinterpret_cast<RwReal*>(depth->pixels + py * depth->stride) : nullptr;
        // The run of pixels of this row inside all three edges, solved
        // exactly from the edge values: e + bias + step * n >= 0.
        RwInt64 lo = 0;
        RwInt64 hi = px1 - px0;
        for (int k = 0; k < 3 && lo <= hi; ++k) {
            const RwInt64 value = rowE[k] + bias[k];
            if (stepX[k] > 0) {
                lo = std::max(lo, FloorDiv(-value + stepX[k] - 1, stepX[k]));
            } else if (stepX[k] < 0) {
                hi = std::min(hi, FloorDiv(value, -stepX[k]));
            } else if (value < 0) {
                hi = -1;
            }
        }
        for (int k = 0; k < 3; ++k) rowE[k] += stepY[k];
        if (lo > hi) {
            continue;
        }
        RwInt64 e[3] = {rowE[0] - stepY[0] + stepX[0] * lo, rowE[1] - stepY[1] + stepX[1] * lo,
                        rowE[2] - stepY[2] + stepX[2] * lo};
        for (RwInt64 px = px0 + lo; px <= px0 + hi; ++px, e[0] += stepX[0], e[1] += stepX[1], e[2] += stepX[2]) {
            const RwReal l0 = static_cast<RwReal>(static_cast<double>(e[0]) * invArea);
            const RwReal l1 = static_cast<RwReal>(static_cast<double>(e[1]) * invArea);
            const RwReal l2 = 1.0f - l0 - l1;
            const RwReal qq = l0 * q[0] + l1 * q[1] + l2 * q[2];
            const RwReal inv = qq != 0.0f ? 1.0f / qq : 0.0f;
            // Depth first: a hidden pixel needs nothing else.
            const RwReal z = (l0 * attr[0][0] + l1 * attr[1][0] + l2 * attr[2][0]) * inv;
            if (zrow != nullptr && s.zTest && z > zrow[px]) {
                continue;
            }
            RwReal at[kAttrs];
            for (int n = 1; n < kAttrs; ++n) {
                at[n] = (l0 * attr[0][n] + l1 * attr[1][n] + l2 * attr[2][n]) * inv;
            }
            RwReal sr = at[3] / 255.0f;
            RwReal sg = at[4] / 255.0f;
            RwReal sb = at[5] / 255.0f;
            RwReal sa = at[6] / 255.0f;
            if (textured) {
                RwReal texel[4];
                RwSoftwareSample(texture, at[1], at[2], texel);
                sr *= texel[0];
                sg *= texel[1];
                sb *= texel[2];
                sa *= texel[3];
            }
            const RwInt32 alpha255 = static_cast<RwInt32>(std::clamp(sa, 0.0f, 1.0f) * 255.0f + 0.5f);
            if (!AlphaPasses(s.alphaFunction, alpha255, s.alphaRef)) {
                continue;
            }
            RwUInt8* pixel = row + px * 4;
            if (s.blend && alphaBlend) {
                // The usual blend, without the general factor look-up.
                const RwReal take = sa;
                const RwReal keep = 1.0f - sa;
                sr = sr * take + pixel[0] / 255.0f * keep;
                sg = sg * take + pixel[1] / 255.0f * keep;
                sb = sb * take + pixel[2] / 255.0f * keep;
                sa = std::fmax(sa, pixel[3] / 255.0f);
            } else if (s.blend) {
                const RwReal dr = pixel[0] / 255.0f;
                const RwReal dg = pixel[1] / 255.0f;
                const RwReal db = pixel[2] / 255.0f;
                const RwReal da = pixel[3] / 255.0f;
                sr = sr * Factor(s.srcBlend, sr, sa, dr, da) + dr * Factor(s.dstBlend, sr, sa, dr, da);
                sg = sg * Factor(s.srcBlend, sg, sa, dg, da) + dg * Factor(s.dstBlend, sg, sa, dg, da);
                sb = sb * Factor(s.srcBlend, sb, sa, db, da) + db * Factor(s.dstBlend, sb, sa, db, da);
                sa = std::fmax(sa, da);
            }
            pixel[0] = static_cast<RwUInt8>(std::clamp(sr, 0.0f, 1.0f) * 255.0f + 0.5f);
            pixel[1] = static_cast<RwUInt8>(std::clamp(sg, 0.0f, 1.0f) * 255.0f + 0.5f);
            pixel[2] = static_cast<RwUInt8>(std::clamp(sb, 0.0f, 1.0f) * 255.0f + 0.5f);
            pixel[3] = static_cast<RwUInt8>(std::clamp(sa, 0.0f, 1.0f) * 255.0f + 0.5f);
            if (zrow != nullptr && s.zWrite) {
                zrow[px] = z;
            }
        }
    }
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
    for (RwInt32 t = 0; t < sector->numTriangles; ++t) {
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

#include "platform/rw/rw_software_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_texture.h"
#include "platform/rw/rw_v3d.h"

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

RwInt32 Wrap(RwInt32 i, RwInt32 size, std::uintptr_t mode) {
    if (mode == rwTEXTUREADDRESSCLAMP) {
        return std::clamp(i, 0, size - 1);
    }
    if (mode == rwTEXTUREADDRESSMIRROR) {
        const RwInt32 period = 2 * size;
        RwInt32 m = ((i % period) + period) % period;
        return m < size ? m : period - 1 - m;
    }
    return ((i % size) + size) % size;
}

void DrawWithColour(RwCamera* camera, RwSoftwareVertex v[3], const RwRaster* texture) {
    RwSoftwareDrawTriangle(camera, v[0], v[1], v[2], texture);
}

void ColourOf(const RpMaterial* material, const RwRGBA* prelit, RwSoftwareVertex* out) {
    RwReal r = 255.0f;
    RwReal g = 255.0f;
    RwReal b = 255.0f;
    RwReal a = 255.0f;
    if (material != nullptr) {
        r = material->color.red;
        g = material->color.green;
        b = material->color.blue;
        a = material->color.alpha;
    }
    if (prelit != nullptr) {
        r = r * prelit->red / 255.0f;
        g = g * prelit->green / 255.0f;
        b = b * prelit->blue / 255.0f;
        a = a * prelit->alpha / 255.0f;
    }
    out->r = r;
    out->g = g;
    out->b = b;
    out->a = a;
}

}  // namespace

bool RwSoftwareProject(RwCamera* camera, const RwV3d* world, RwSoftwareVertex* out) {
    const RwRaster* raster = RwCameraGetRaster(camera);
    if (raster == nullptr) {
        return false;
    }
    const RwV3d c = RwCameraWorldToCameraSpace(camera, world);
    if (c.z < camera->nearPlane || c.z > camera->farPlane) {
        return false;
    }
    const RwReal halfW = static_cast<RwReal>(raster->width) * 0.5f;
    const RwReal halfH = static_cast<RwReal>(raster->height) * 0.5f;
    RwReal sx = c.x;
    RwReal sy = c.y;
    if (camera->projection != rwPARALLEL) {
        sx /= c.z;
        sy /= c.z;
    }
    // The frame's right vector points to the screen's left in a right-handed frame.
    out->x = halfW * (1.0f - (sx - camera->viewOffset.x) / camera->viewWindow.x);
    out->y = halfH * (1.0f - (sy - camera->viewOffset.y) / camera->viewWindow.y);
    out->z = c.z;
    return true;
}

void RwSoftwareDrawTriangle(RwCamera* camera, const RwSoftwareVertex& a, const RwSoftwareVertex& b,
                            const RwSoftwareVertex& c, const RwRaster* texture) {
    RwRaster* target = camera != nullptr ? RwCameraGetRaster(camera) : nullptr;
    if (target == nullptr || target->pixels == nullptr) {
        return;
    }
    RwRaster* depth = RwCameraGetZRaster(camera);
    if (depth != nullptr && (depth->pixels == nullptr || depth->width < target->width ||
                             depth->height < target->height)) {
        depth = nullptr;
    }
    const RwReal area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0.0f || !std::isfinite(area)) {
        return;
    }
    const std::uintptr_t cull = RwRenderStateValue(rwRENDERSTATECULLMODE);
    if ((cull == rwCULLMODECULLBACK && area > 0.0f) || (cull == rwCULLMODECULLFRONT && area < 0.0f)) {
        return;
    }
    const RwInt32 x0 = std::max(0, static_cast<RwInt32>(std::floor(std::fmin(a.x, std::fmin(b.x, c.x)))));
    const RwInt32 y0 = std::max(0, static_cast<RwInt32>(std::floor(std::fmin(a.y, std::fmin(b.y, c.y)))));
    const RwInt32 x1 =
        std::min(target->width - 1, static_cast<RwInt32>(std::ceil(std::fmax(a.x, std::fmax(b.x, c.x)))));
    const RwInt32 y1 =
        std::min(target->height - 1, static_cast<RwInt32>(std::ceil(std::fmax(a.y, std::fmax(b.y, c.y)))));
    const bool zTest = RwRenderStateValue(rwRENDERSTATEZTESTENABLE) != 0;
    const bool zWrite = RwRenderStateValue(rwRENDERSTATEZWRITEENABLE) != 0;
    const bool blend = RwRenderStateValue(rwRENDERSTATEVERTEXALPHAENABLE) != 0 || texture != nullptr;
    const auto srcBlend = static_cast<RwInt32>(RwRenderStateValue(rwRENDERSTATESRCBLEND));
    const auto dstBlend = static_cast<RwInt32>(RwRenderStateValue(rwRENDERSTATEDESTBLEND));
    const std::uintptr_t addressU = RwRenderStateValue(rwRENDERSTATETEXTUREADDRESSU);
    const std::uintptr_t addressV = RwRenderStateValue(rwRENDERSTATETEXTUREADDRESSV);
    const bool textured = texture != nullptr && texture->pixels != nullptr && texture->width > 0 && texture->height > 0;
    const RwReal inv = 1.0f / area;
    for (RwInt32 y = y0; y <= y1; ++y) {
        RwUInt8* row = target->pixels + y * target->stride;
        auto* zrow = depth != nullptr ? reinterpret_cast<RwReal*>(depth->pixels + y * depth->stride) : nullptr;
        const RwReal py = static_cast<RwReal>(y) + 0.5f;
        for (RwInt32 x = x0; x <= x1; ++x) {
            const RwReal px = static_cast<RwReal>(x) + 0.5f;
            const RwReal w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) * inv;
            const RwReal w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) * inv;
            const RwReal w2 = 1.0f - w0 - w1;
            if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) {
                continue;
            }
            const RwReal z = a.z * w0 + b.z * w1 + c.z * w2;
            if (zrow != nullptr && zTest && z > zrow[x]) {
                continue;
            }
            RwReal sr = (a.r * w0 + b.r * w1 + c.r * w2) / 255.0f;
            RwReal sg = (a.g * w0 + b.g * w1 + c.g * w2) / 255.0f;
            RwReal sb = (a.b * w0 + b.b * w1 + c.b * w2) / 255.0f;
            RwReal sa = (a.a * w0 + b.a * w1 + c.a * w2) / 255.0f;
            if (textured) {
                const RwReal u = a.u * w0 + b.u * w1 + c.u * w2;
                const RwReal v = a.v * w0 + b.v * w1 + c.v * w2;
                const RwInt32 tx = Wrap(static_cast<RwInt32>(std::floor(u * static_cast<RwReal>(texture->width))),
                                        texture->width, addressU);
                const RwInt32 ty = Wrap(static_cast<RwInt32>(std::floor(v * static_cast<RwReal>(texture->height))),
                                        texture->height, addressV);
                const RwUInt8* texel = texture->pixels + ty * texture->stride + tx * 4;
                sr *= texel[0] / 255.0f;
                sg *= texel[1] / 255.0f;
                sb *= texel[2] / 255.0f;
                sa *= texel[3] / 255.0f;
            }
            RwUInt8* pixel = row + x * 4;
            if (blend) {
                const RwReal dr = pixel[0] / 255.0f;
                const RwReal dg = pixel[1] / 255.0f;
                const RwReal db = pixel[2] / 255.0f;
                const RwReal da = pixel[3] / 255.0f;
                sr = sr * Factor(srcBlend, sr, sa, dr, da) + dr * Factor(dstBlend, sr, sa, dr, da);
                sg = sg * Factor(srcBlend, sg, sa, dg, da) + dg * Factor(dstBlend, sg, sa, dg, da);
                sb = sb * Factor(srcBlend, sb, sa, db, da) + db * Factor(dstBlend, sb, sa, db, da);
                sa = std::fmax(sa, da);
            }
            pixel[0] = static_cast<RwUInt8>(std::clamp(sr, 0.0f, 1.0f) * 255.0f + 0.5f);
            pixel[1] = static_cast<RwUInt8>(std::clamp(sg, 0.0f, 1.0f) * 255.0f + 0.5f);
            pixel[2] = static_cast<RwUInt8>(std::clamp(sb, 0.0f, 1.0f) * 255.0f + 0.5f);
            pixel[3] = static_cast<RwUInt8>(std::clamp(sa, 0.0f, 1.0f) * 255.0f + 0.5f);
            if (zrow != nullptr && zWrite) {
                zrow[x] = z;
            }
        }
    }
}

void RwSoftwareRenderAtomic(RpAtomic* atomic) {
    RwCamera* camera = RwCameraGetCurrentCamera();
    RpGeometry* geometry = RpAtomicGetGeometry(atomic);
    if (camera == nullptr || geometry == nullptr) {
        return;
    }
    RwDrawRecordAdd(RwDrawRecord{rwDRAWATOMIC, 3, geometry->numTriangles, camera, atomic});
    RwMatrix identity{};
    RwMatrixSetIdentity(&identity);
    RwFrame* frame = RpAtomicGetFrame(atomic);
    const RwMatrix* ltm = frame != nullptr ? RwFrameGetLTM(frame) : &identity;
    for (RwInt32 t = 0; t < geometry->numTriangles; ++t) {
        const RpTriangle& tri = geometry->triangles[t];
        const RpMaterial* material = RpGeometryGetMaterial(geometry, tri.matIndex);
        RwSoftwareVertex v[3];
        bool visible = true;
        for (int k = 0; k < 3 && visible; ++k) {
            RwV3d world{};
            RwV3dTransformPoint(&world, &geometry->vertices[tri.vertIndex[k]], ltm);
            visible = RwSoftwareProject(camera, &world, &v[k]);
            ColourOf(material, geometry->preLitLum != nullptr ? &geometry->preLitLum[tri.vertIndex[k]] : nullptr, &v[k]);
            v[k].u = geometry->texCoords != nullptr ? geometry->texCoords[tri.vertIndex[k]].u : 0.0f;
            v[k].v = geometry->texCoords != nullptr ? geometry->texCoords[tri.vertIndex[k]].v : 0.0f;
        }
        if (visible) {
            const RwTexture* texture = material != nullptr ? material->texture : nullptr;
            DrawWithColour(camera, v, texture != nullptr && geometry->texCoords != nullptr ? texture->raster : nullptr);
        }
    }
}

void RwSoftwareRenderWorldSector(RpWorldSector* sector) {
    RwCamera* camera = RwCameraGetCurrentCamera();
    if (camera == nullptr) {
        return;
    }
    RwDrawRecordAdd(RwDrawRecord{rwDRAWWORLDSECTOR, 3, sector->numTriangles, camera, sector});
    for (RwInt32 t = 0; t < sector->numTriangles; ++t) {
        const RpTriangle& tri = sector->triangles[t];
        const RpMaterial* material = RpWorldGetMaterial(sector->world, tri.matIndex);
        RwSoftwareVertex v[3];
        bool visible = true;
        for (int k = 0; k < 3 && visible; ++k) {
            visible = RwSoftwareProject(camera, &sector->vertices[tri.vertIndex[k]], &v[k]);
            ColourOf(material, sector->preLitLum != nullptr ? &sector->preLitLum[tri.vertIndex[k]] : nullptr, &v[k]);
            v[k].u = sector->texCoords != nullptr ? sector->texCoords[tri.vertIndex[k]].u : 0.0f;
            v[k].v = sector->texCoords != nullptr ? sector->texCoords[tri.vertIndex[k]].v : 0.0f;
        }
        if (visible) {
            const RwTexture* texture = material != nullptr ? material->texture : nullptr;
            DrawWithColour(camera, v, texture != nullptr && sector->texCoords != nullptr ? texture->raster : nullptr);
        }
    }
}

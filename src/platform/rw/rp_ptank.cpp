/*
 * Draws particle quads for atomics that have a tank record attached through a side table keyed by
 * the atomic's pointer. Creation makes the atomic, its material and arrays sized for the maximum
 * count, then installs the render callback. The owner locks one array, writes its records,
 * unlocks, and sets the active count; the callback then draws that many particles into the current
 * camera. The accessors look the record up by atomic and do nothing, or answer zero or null, for
 * an atomic that is not a tank. Tanks must be destroyed through RpPTankAtomicDestroy, which also
 * drops the record.
 */
#include "platform/rw/rp_ptank.h"

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_software_renderer.h"
#include "platform/rw/rw_texture.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

struct Tank {
    RpAtomic* atomic = nullptr;
    RpMaterial* material = nullptr;
    RwUInt32 flags = 0;
    RwInt32 maximum = 0;
    RwInt32 active = 0;
    std::vector<RwMatrix> matrices;
    std::vector<RpPTankTexCoords> coords;
    RwRGBA colour{255, 255, 255, 255};
    bool vertexAlpha = false;
    RwInt32 source = 5, destination = 6;
    // One lock covers the whole tank, so matrices and texture corners cannot be locked together.
    bool locked = false;
    int locks = 0;
};

// The records are held by pointer, so a Tank stays at its address while the vector grows or closes
// gaps.
std::vector<std::unique_ptr<Tank>>& Tanks() {
    static std::vector<std::unique_ptr<Tank>> tanks;
    return tanks;
}

// A null atomic finds nothing, because no record is stored without an atomic.
Tank* Find(const RpAtomic* atomic) {
    for (auto& t : Tanks())
        if (t->atomic == atomic) return t.get();
    return nullptr;
}

RwSoftwareCameraVertex Corner(RwCamera* camera, const RwV3d& p, float u, float v, const RwRGBA& c, bool alpha) {
    RwSoftwareCameraVertex out{};
    out.position = RwCameraWorldToCameraSpace(camera, &p);
    out.u = u;
    out.v = v;
    out.r = c.red;
    out.g = c.green;
    out.b = c.blue;
    // With vertex alpha off the colour's own alpha is ignored and the corner is opaque.
    out.a = alpha ? c.alpha : 255.0f;
    return out;
}

// Runs as the atomic's render callback. With no record, no current camera or no active particles
// it returns before touching any render state.
RpAtomic* RenderTank(RpAtomic* atomic) {
    Tank* t = Find(atomic);
    RwCamera* camera = RwCameraGetCurrentCamera();
    if (!t || !camera || t->active <= 0) return atomic;
    // These three states are not put back after the draw, so later drawing must set its own.
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, reinterpret_cast<void*>(static_cast<std::uintptr_t>(t->vertexAlpha)));
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void*>(static_cast<std::uintptr_t>(t->source)));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void*>(static_cast<std::uintptr_t>(t->destination)));
    RwTexture* texture = t->material ? RpMaterialGetTexture(t->material) : nullptr;
    const RwRaster* raster = texture ? RwTextureGetRaster(texture) : nullptr;
    const RwSoftwareTexture sampler = texture ? RwSoftwareTexture{raster, static_cast<RwUInt32>(texture->filterAddressing & 0xFF), 1, 1}
                                              : RwSoftwareTextureFromStates(nullptr);
    // Tank space is its frame's.
    const RwMatrix* frame = RpAtomicGetFrame(atomic) ? RwFrameGetLTM(RpAtomicGetFrame(atomic)) : nullptr;
    for (RwInt32 i = 0; i < t->active; ++i) {
        // Works on a copy, since the transform would otherwise pile up in the owner's matrix at
        // every draw.
        RwMatrix m = t->matrices[static_cast<std::size_t>(i)];
        // Post-concatenation applies the particle's matrix first and the frame's after it. Without
        // a frame the matrices are taken as world space.
        if (frame) RwMatrixTransform(&m, frame, rwCOMBINEPOSTCONCAT);
        // A tank made without texture corners shows the full 0 to 1 range on each particle.
        const RpPTankTexCoords uv = (t->flags & rpPTANKDFLAGVTX2TEXCOORDS) ? t->coords[static_cast<std::size_t>(i)]
                                                                          : RpPTankTexCoords{{0, 0}, {1, 1}};
        RwV3d p[4];
        // Corners run left-bottom, left-top, right-bottom, right-top in terms of right and up.
        // With pos (10, 0, 0), right (2, 0, 0) and up (0, 4, 0) they are (9, -2), (9, 2), (11, -2)
        // and (11, 2), all at z 0.
        const float sx[4] = {-0.5f, -0.5f, 0.5f, 0.5f}, sy[4] = {-0.5f, 0.5f, -0.5f, 0.5f};
        for (int k = 0; k < 4; ++k)
            p[k] = RwV3d{m.pos.x + sx[k] * m.right.x + sy[k] * m.up.x, m.pos.y + sx[k] * m.right.y + sy[k] * m.up.y,
                         m.pos.z + sx[k] * m.right.z + sy[k] * m.up.z};
        // These follow the same corner order: uv0 belongs to the corner at minus right and minus
        // up, uv1 to the opposite one.
        const float us[4] = {uv.uv0.x, uv.uv0.x, uv.uv1.x, uv.uv1.x};
        const float vs[4] = {uv.uv0.y, uv.uv1.y, uv.uv0.y, uv.uv1.y};
        RwSoftwareCameraVertex v[4];
        for (int k = 0; k < 4; ++k) v[k] = Corner(camera, p[k], us[k], vs[k], t->colour, t->vertexAlpha);
        // The two triangles share the edge from v[1] to v[2] and wind the same way, so both halves
        // of the quad face the same side.
        RwSoftwareDrawCameraTriangle(camera, v[0], v[1], v[2], sampler);
        RwSoftwareDrawCameraTriangle(camera, v[1], v[3], v[2], sampler);
    }
    return atomic;
}

}  // namespace

RpAtomic* RpPTankAtomicCreate(RwInt32 maxParticles, RwUInt32 dataFlags, RwUInt32) {
    constexpr RwUInt32 kHandled = rpPTANKDFLAGMATRIX | rpPTANKDFLAGVTX2TEXCOORDS;
    // Matrices are required and texture corners optional: 0x08 and 0x88 pass, 0x80 alone is
    // refused, and so is any other bit.
    if (maxParticles < 1 || (dataFlags & ~kHandled) || !(dataFlags & rpPTANKDFLAGMATRIX)) return nullptr;
    RpAtomic* atomic = RpAtomicCreate();
    if (!atomic) return nullptr;
    auto t = std::make_unique<Tank>();
    t->atomic = atomic;
    // A null material does not stop creation; drawing and destruction both check for it.
    t->material = RpMaterialCreate();
    t->flags = dataFlags;
    t->maximum = maxParticles;
    RwMatrix identity;
    RwMatrixSetIdentity(&identity);
    // Both arrays get their full size here and are never resized, so the pointers a lock hands out
    // do not move. The active count starts at 0, so nothing draws until it is set.
    t->matrices.assign(static_cast<std::size_t>(maxParticles), identity);
    t->coords.assign(static_cast<std::size_t>(maxParticles), RpPTankTexCoords{{0, 0}, {1, 1}});
    RpAtomicSetRenderCallBack(atomic, RenderTank);
    Tanks().push_back(std::move(t));
    return atomic;
}

// Also destroys an atomic that is not a tank. For a tank the material and record go first, then
// the atomic.
void RpPTankAtomicDestroy(RpAtomic* atomic) {
    auto& tanks = Tanks();
    for (auto it = tanks.begin(); it != tanks.end(); ++it) {
        if ((*it)->atomic != atomic) continue;
        if ((*it)->material) RpMaterialDestroy((*it)->material);
        tanks.erase(it);
        // The erase invalidates the iterator, so the loop has to stop here.
        break;
    }
    if (atomic) RpAtomicDestroy(atomic);
}

bool RpPTankAtomicIs(const RpAtomic* atomic) { return Find(atomic) != nullptr; }

RwInt32 RpPTankAtomicGetMaximumParticlesCount(const RpAtomic* atomic) {
    const Tank* t = Find(atomic);
    return t ? t->maximum : 0;
}

void RpPTankAtomicSetActiveParticlesCount(RpAtomic* atomic, RwInt32 count) {
    // For a maximum of 100, a count of -5 becomes 0 and 250 becomes 100.
    if (Tank* t = Find(atomic)) t->active = std::clamp(count, 0, t->maximum);
}

RwInt32 RpPTankAtomicGetActiveParticlesCount(const RpAtomic* atomic) {
    const Tank* t = Find(atomic);
    return t ? t->active : 0;
}

void RpPTankAtomicSetConstantColor(RpAtomic* atomic, const RwRGBA* colour) {
    if (Tank* t = Find(atomic); t && colour) t->colour = *colour;
}

RwRGBA RpPTankAtomicGetConstantColor(const RpAtomic* atomic) {
    const Tank* t = Find(atomic);
    return t ? t->colour : RwRGBA{0, 0, 0, 0};
}

void RpPTankAtomicSetVertexAlpha(RpAtomic* atomic, bool on) {
    if (Tank* t = Find(atomic)) t->vertexAlpha = on;
}

void RpPTankAtomicSetBlendModes(RpAtomic* atomic, RwInt32 source, RwInt32 destination) {
    if (Tank* t = Find(atomic)) {
        t->source = source;
        t->destination = destination;
    }
}

void RpPTankAtomicGetBlendModes(const RpAtomic* atomic, RwInt32* source, RwInt32* destination) {
    const Tank* t = Find(atomic);
    if (source) *source = t ? t->source : 0;
    if (destination) *destination = t ? t->destination : 0;
}

// The tank keeps ownership: no reference is added for the caller, and RpPTankAtomicDestroy
// releases the material.
RpMaterial* RpPTankAtomicGetMaterial(const RpAtomic* atomic) {
    const Tank* t = Find(atomic);
    return t ? t->material : nullptr;
}

bool RpPTankAtomicLock(RpAtomic* atomic, RpPTankLockStruct* out, RwUInt32 dataFlag, RwUInt32) {
    Tank* t = Find(atomic);
    if (!t || !out || t->locked || !(t->flags & dataFlag)) return false;
    // The flag must equal one kind exactly. On a tank with both kinds, 0x88 passes the test above
    // but is refused below, leaving the tank unlocked.
    if (dataFlag == rpPTANKDFLAGMATRIX) {
        *out = RpPTankLockStruct{reinterpret_cast<RwUInt8*>(t->matrices.data()), static_cast<RwInt32>(sizeof(RwMatrix))};
    } else if (dataFlag == rpPTANKDFLAGVTX2TEXCOORDS) {
        *out = RpPTankLockStruct{reinterpret_cast<RwUInt8*>(t->coords.data()),
                                 static_cast<RwInt32>(sizeof(RpPTankTexCoords))};
    } else {
        return false;
    }
    t->locked = true;
    // Counts successful locks whatever their lock flags, as that argument is not looked at;
    // unlocking does not lower it.
    ++t->locks;
    return true;
}

void RpPTankAtomicUnlock(RpAtomic* atomic) {
    if (Tank* t = Find(atomic)) t->locked = false;
}

int RpPTankAtomicLockCount(const RpAtomic* atomic) {
    const Tank* t = Find(atomic);
    return t ? t->locks : 0;
}

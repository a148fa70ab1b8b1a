/*
 * Turns the ground beneath an object into shadow geometry and later draws it blended over the
 * scene. QueueSprite probes for the ground, has GatherShadowTriangles fill the shared triangle
 * list or takes what the list already holds, and copies the triangles with texture coordinates and
 * a distance fade into one of g_slots. DrawQueuedSprites then renders and empties the slots, whose
 * buffers last until FreeSpriteBuffers. A gathering overwrites the shared list, so a caller that
 * reuses it depends on what ran just before.
 */
#include "render/ground_shadows.h"

#include "framework/level_camera.h"
#include "platform/rw/rp_collision.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rp_world_sector.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"
#include "platform/rw/rw_v3d.h"
#include "render/particle_definitions.h"
#include "world/collision/contact_triangle_list.h"
#include "world/collision/world_collision_query.h"

#include <cmath>
#include <cstdint>

static_assert(sizeof(RwIm3DVertex) == 36, "shadow vertices are the engine's 36-byte immediate vertices");

namespace {

constexpr RwUInt32 kShadowMemoryHint = 0x34250;
constexpr int kStreamedSlots = 4;
constexpr const char* kSlotTextures[kShadowSlots] = {"tankshadow", "charactershadow", "", "", "", "", "", "", "", ""};

// File scope: the console's fixed table of shadow slots, shared by every caster.
ShadowSlot g_slots[kShadowSlots];

void* StateWord(std::intptr_t value) { return reinterpret_cast<void*>(value); }

bool Finite(const RwV3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

RwV3d Cross(const RwV3d& a, const RwV3d& b) {
    RwV3d out;
    RwV3dCrossProduct(&out, &a, &b);
    return out;
}

float Dot(const RwV3d& a, const RwV3d& b) { return RwV3dDotProduct(&a, &b); }

// Bounds are inclusive: boxes that share just a face or a corner count as meeting.
bool BoxesMeet(const RwBBox& a, const RwBBox& b) {
    return a.inf.x <= b.sup.x && b.inf.x <= a.sup.x && a.inf.y <= b.sup.y && b.inf.y <= a.sup.y &&
           a.inf.z <= b.sup.z && b.inf.z <= a.sup.z;
}

struct GatherWalk {
    const RpWorldSector* sector;
    const RwBBox* box;
};

// Returns false once the shared list is full. With inside set the box test is skipped. A normal
// whose y is above 0.766 lies within about 40 degrees of straight up, which leaves out walls and
// ceilings.
bool GatherLeaf(const RpCollTree* tree, RwUInt32 first, RwUInt32 count, bool inside, void* data) {
    auto* walk = static_cast<GatherWalk*>(data);
    ShadowTriangleList& list = GetShadowTriangles();
    const RpWorldSector* sector = walk->sector;
    for (RwUInt32 i = 0; i < count; ++i) {
        if (list.count >= ShadowTriangleList::kEnd) return false;
        const int index = RpCollTreeTriangleIndex(tree, first + i);
        // An index outside the sector's triangle array is passed over before it can be used to
        // read one.
        if (index < 0 || index >= sector->numTriangles) continue;
        const RpTriangle& t = sector->triangles[index];
        const RwV3d* v[3] = {&sector->vertices[t.vertIndex[0]], &sector->vertices[t.vertIndex[1]],
                             &sector->vertices[t.vertIndex[2]]};
        const RwV3d n = RpCollisionTriangleNormal(v[0], v[1], v[2]);
        if (!(n.y > kShadowSlopeLimit)) continue;
        if (!inside && !RpCollisionBoxTriangleTest(walk->box, v[0], v[1], v[2])) continue;
        list.Append(v, &n);
    }
    return list.count < ShadowTriangleList::kEnd;
}

// Returning null ends the engine's sector walk once the list is full; returning the sector goes on
// to the next. The root node's box is compared first, so a tree clear of the query is not walked.
RpWorldSector* GatherSector(RpWorldSector* sector, void* data) {
    auto* box = static_cast<const RwBBox*>(data);
    if (GetShadowTriangles().count >= ShadowTriangleList::kEnd) return nullptr;
    const RpCollTree* tree = RpCollisionWorldSectorGetCollTree(sector);
    if (!tree || tree->numNodes <= 0 || !BoxesMeet(tree->nodes[0].box, *box)) return sector;
    GatherWalk walk{sector, box};
    RpCollTreeForAllBoxLeaves(tree, box, GatherLeaf, &walk);
    return sector;
}

// The ground hit of the probe in the first streamed slot that has one.
bool ProbeGround(const RwV3d& from, const RwV3d& direction, RwV3d* hitPoint) {
    // The direction must already have unit length, or the probe would not be kShadowProbeLength
    // long.
    RwLine probe{from, RwV3d{from.x + direction.x * kShadowProbeLength, from.y + direction.y * kShadowProbeLength,
                             from.z + direction.z * kShadowProbeLength}};
    for (int slot = 0; slot < kStreamedSlots; ++slot) {
        RpWorld* world = SlotCollisionWorld(slot);
        if (!world) continue;
        SegmentHit hit;
        if (WorldCollisionQuery(world, &probe, &hit, 1, 0, eSurfaceSkipIfAll) && hit.triangle) {
            *hitPoint = hit.point;
            return true;
        }
    }
    return false;
}

// A slot's buffer takes 36 x 3 x 350 = 37800 bytes and is kept between frames. After a failed
// allocation the pointer stays null, so the next call tries again.
bool EnsureBuffer(ShadowSlot& slot) {
    if (slot.triangles) return true;
    slot.triangles = static_cast<RwIm3DVertex*>(
        RwMalloc(sizeof(RwIm3DVertex) * 3 * kShadowSlotTriangles, kShadowMemoryHint));
    slot.count = 0;
    return slot.triangles != nullptr;
}

// The lookup is repeated on later calls until it succeeds, so a dictionary loaded late is still
// picked up; after that the raster stays in the slot.
void FindSlotRaster(ShadowSlot& slot, int index) {
    if (slot.raster || !kSlotTextures[index][0]) return;
    RwTexDictionary* dict = ParticleTexDictionary();
    RwTexture* texture = dict ? RwTexDictionaryFindNamedTexture(dict, kSlotTextures[index]) : nullptr;
    if (!texture) return;
    // The low byte, the filter mode, is replaced; the addressing bits above it stay.
    texture->filterAddressing = (texture->filterAddressing & ~0xFFu) | rwFILTERLINEAR;
    slot.raster = texture->raster;
}

}  // namespace

void GatherShadowTriangles(const RwBBox* box) {
    ShadowTriangleList& list = GetShadowTriangles();
    list.Reset();
    for (int slot = 0; slot < kStreamedSlots && list.count < ShadowTriangleList::kEnd; ++slot) {
        RpWorld* world = SlotCollisionWorld(slot);
        if (!world) continue;
        RwBBox query = *box;
        RpWorldForAllWorldSectorsInBox(world, &query, GatherSector, &query);
    }
}

// Cheap rejections come before the probe and the gathering. The direction is normalised after the
// camera test, so an earlier return leaves the caller's vector as it was.
void QueueSprite(const RwV3d* position, RwV3d* direction, const RwV3d* forward, int slotIndex, int reuseTriangles,
                 float sizeX, float sizeZ) {
    if (!position || !direction || !forward) return;
    if (slotIndex < 0 || slotIndex >= kShadowSlots) return;
    // Testing for not greater than zero also rejects a NaN size.
    if (!(sizeX > 0.0f) || !(sizeZ > 0.0f) || !std::isfinite(sizeX) || !std::isfinite(sizeZ)) return;
    if (!Finite(*position) || !Finite(*direction) || !Finite(*forward)) return;
    ShadowTriangleList& list = GetShadowTriangles();
    if (reuseTriangles && list.count <= ShadowTriangleList::kFirst) return;

    RwCamera* camera = GetLevelCamera();
    if (!camera || !RwCameraGetFrame(camera)) return;
    const float z = RwCameraWorldToCameraSpace(camera, position).z;
    if (z < 0.0f || z > SpriteDrawDistance) return;

    ShadowSlot& slot = g_slots[slotIndex];
    if (!EnsureBuffer(slot)) return;
    if (slot.count >= kShadowSlotTriangles) return;
    FindSlotRaster(slot, slotIndex);

    // The larger full size serves as the box's half extent. For 100 by 60 the box reaches 100 each
    // way, while the texture's corners lie about 58 from the hit, so the box covers the shadow at
    // any turn.
    const float half = sizeX > sizeZ ? sizeX : sizeZ;
    if (RwV3dNormalize(direction, direction) == 0.0f) return;

    // The shadow's frame: up against the probe, right across the forward.
    RwV3d up{direction->x, -direction->y, direction->z};
    if (RwV3dNormalize(&up, &up) == 0.0f) return;
    // With a probe straight down, up is (0, 1, 0); a forward of (0, 0, 1) then gives right (1, 0,
    // 0) and at (0, 0, -1), so v falls along the forward.
    RwV3d right = Cross(up, *forward);
    if (RwV3dNormalize(&right, &right) == 0.0f) return;
    const RwV3d at = Cross(up, right);

    RwV3d origin;
    if (!ProbeGround(*position, *direction, &origin)) return;

    const float planeOffset = Dot(*position, *direction);
    if (!reuseTriangles) {
        const RwBBox box{{origin.x + half, origin.y + half, origin.z + half},
                         {origin.x - half, origin.y - half, origin.z - half}};
        GatherShadowTriangles(&box);
    }

    int alpha = 255;
    // Opaque up to half the draw distance, then linear down to 0. At three quarters of it, alpha
    // is 255 - 0.5 x 255, cut to 127.
    const float fadeFrom = SpriteDrawDistance * 0.5f;
    if (z > fadeFrom) alpha = static_cast<int>(255.0f - (z - fadeFrom) / fadeFrom * 255.0f);
    if (alpha < 0) alpha = 0;
    const auto a = static_cast<RwUInt8>(alpha);

    for (int i = ShadowTriangleList::kFirst; i < list.count; ++i) {
        const RwV3d* v = list.Vertices(i);
        // A triangle is dropped when one of its vertices lies more than 150 units behind the
        // position, measured along the probe. Probing straight down from y 200, a vertex at y 340
        // gives -140 and stays, one at y 360 gives -160 and drops the triangle.
        if (Dot(v[0], *direction) - planeOffset < kShadowBand || Dot(v[1], *direction) - planeOffset < kShadowBand ||
            Dot(v[2], *direction) - planeOffset < kShadowBand)
            continue;
        if (slot.count >= kShadowSlotTriangles) break;
        RwIm3DVertex* out = slot.triangles + slot.count * 3;
        for (int k = 0; k < 3; ++k) {
            const RwV3d rel{v[k].x - origin.x, v[k].y - origin.y, v[k].z - origin.z};
            out[k] = RwIm3DVertex{};
            // The shadow repeats the ground's own triangles, so without the lift the two would
            // fight in the depth test.
            RwIm3DVertexSetPos(&out[k], v[k].x, v[k].y + kShadowLift, v[k].z);
            RwIm3DVertexSetRGBA(&out[k], 128, 128, 128, a);
            // The hit point maps to the texture's centre. With sizeX 80, a vertex 20 units along
            // right gets u = 20 / 80 + 0.5 = 0.75. Triangles are not cut at the shadow's edge, so
            // u and v can leave 0..1.
            RwIm3DVertexSetU(&out[k], Dot(rel, right) / sizeX + 0.5f);
            RwIm3DVertexSetV(&out[k], Dot(rel, at) / sizeZ + 0.5f);
        }
        ++slot.count;
    }
}

void DrawQueuedSprites() {
    RwRenderStateSet(rwRENDERSTATESRCBLEND, StateWord(rwBLENDSRCALPHA));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, StateWord(rwBLENDINVSRCALPHA));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, StateWord(0));
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, StateWord(1));
    // Depth is tested but not written: nearer geometry hides the shadow, and the shadow does not
    // block what is drawn later.
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, StateWord(0));
    // Clamping stops the shadow from repeating across ground whose coordinates run outside 0..1.
    RwRenderStateSet(rwRENDERSTATETEXTUREADDRESS, StateWord(rwTEXTUREADDRESSCLAMP));
    for (ShadowSlot& slot : g_slots) {
        if (slot.count <= 0 || !slot.triangles) continue;
        // RwIm3DEnd belongs to a successful transform, so a failure skips the whole draw.
        if (!RwIm3DTransform(slot.triangles, static_cast<RwUInt32>(slot.count * 3), nullptr, rwIM3D_VERTEXUV))
            continue;
        RwRenderStateSet(rwRENDERSTATETEXTURERASTER, slot.raster);
        RwIm3DRenderPrimitive(rwPRIMTYPETRILIST);
        RwIm3DEnd();
        slot.count = 0;
    }
}

void FreeSpriteBuffers() {
    for (ShadowSlot& slot : g_slots) {
        if (slot.triangles) RwFree(slot.triangles);
        // Clearing the whole slot also drops queued triangles and the raster, which is then looked
        // up afresh.
        slot = ShadowSlot{};
    }
}

const ShadowSlot& GetShadowSlot(int slot) { return g_slots[slot]; }

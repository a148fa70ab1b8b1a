/*
 * Searches, flattens and measures the frame trees and atomics of RenderWare clumps, and tests
 * worlds, texture dictionaries and triangles. The lookups share one pre-order walk, NextBelow,
 * bounded by the frame it is given as root. ClumpCollapseFrames builds on that walk and on
 * CollapseInto, which hands objects to a surviving frame before it destroys their own. No state is
 * kept between calls, and a clump must not be null except where a function tests for it.
 */
#include "world/banks/model_helpers.h"

#include <cmath>
#include <cstdio>

#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rp_skin.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_v3d.h"
#include "platform/rw/rw_v3d_ops.h"

using namespace rwmath;

namespace {

// Pre-order successor inside root's hierarchy.
RwFrame* NextBelow(RwFrame* frame, RwFrame* root) {
    // The walk needs no stack: it goes down to the first child, else climbs until a frame has a
    // next sibling. The climb stops at root, so root's own siblings are not visited and a
    // childless root ends the walk at once.
    if (frame->child != nullptr) {
        return frame->child;
    }
    while (frame != root && frame->next == nullptr) {
        frame = frame->parent;
    }
    return frame == root ? nullptr : frame->next;
}

RwObject* MoveObject(RwObject* object, void* data) {
    auto* top = static_cast<RwFrame*>(data);
    switch (object->type) {
        case rpATOMIC:
            RpAtomicSetFrame(reinterpret_cast<RpAtomic*>(object), top);
            break;
        case rpLIGHT:
            RpLightSetFrame(reinterpret_cast<RpLight*>(object), top);
            break;
        case rwCAMERA:
            RwCameraSetFrame(reinterpret_cast<RwCamera*>(object), top);
            break;
        default:
            RwObjectHasFrameSetFrame(reinterpret_cast<RwObjectHasFrame*>(object), top);
            break;
    }
    // RwFrameForAllObjects stops at a null return, so the object is handed back to keep it going.
    return object;
}

// Every frame below top, children before their parent, gives its objects
// to top and is destroyed.
void CollapseInto(RwFrame* top) {
    // Each round follows first children down to a leaf, so a frame has no children left when it is
    // destroyed. With A and C under top and B under A, the order is B, A, C. The objects must
    // leave first, or they would point to a freed frame. The transforms of destroyed frames are
    // not carried over: top alone places the objects afterwards.
    while (RwFrameGetChild(top) != nullptr) {
        RwFrame* leaf = RwFrameGetChild(top);
        while (RwFrameGetChild(leaf) != nullptr) {
            leaf = RwFrameGetChild(leaf);
        }
        RwFrameForAllObjects(leaf, MoveObject, top);
        RwFrameDestroy(leaf);
    }
}

RwReal Normal(const RwV3d& p0, const RwV3d& p1, const RwV3d& p2, RwV3d* normal) {
    // The product is finished in a local before the output is written, so normal may point at one
    // of the corners. For (2,0,0), (0,3,0) and the origin it is (0,0,6): the result is 6 and the
    // normal (0,0,1).
    RwV3d n = Cross(p0 - p2, p1 - p2);
    *normal = n;
    const RwReal length2 = Dot(n, n);
    if (length2 > 0.0f) {
        return RwV3dNormalize(normal, &n);
    }
    *normal = RwV3d{0, 0, 0};
    return 0.0f;
}

}  // namespace

RwFrame* FrameFindByHAnimID(RwFrame* frame, RwInt32 id) {
    if (frame == nullptr) {
        return nullptr;
    }
    for (RwFrame* f = RwFrameGetChild(frame); f != nullptr; f = NextBelow(f, frame)) {
        if (RpHAnimFrameGetID(f) == id) {
            return f;
        }
    }
    return nullptr;
}

RpHAnimHierarchy* ClumpGetAnimHierarchy(RpClump* clump) {
    RwFrame* root = clump != nullptr ? RpClumpGetFrame(clump) : nullptr;
    for (RwFrame* f = root; f != nullptr; f = NextBelow(f, root)) {
        if (RpHAnimHierarchy* h = RpHAnimFrameGetHierarchy(f)) {
            return h;
        }
    }
    return nullptr;
}

bool ClumpNodeMatrix(RpClump* clump, RwInt32 id, RwMatrix* out) {
    RpHAnimHierarchy* h = ClumpGetAnimHierarchy(clump);
    const RwInt32 index = h != nullptr ? RpHAnimIDGetIndex(h, id) : -1;
    RwMatrix* matrices = h != nullptr ? RpHAnimHierarchyGetMatrixArray(h) : nullptr;
    // Without a hierarchy the index is -1, so the first test ends the condition before h is
    // dereferenced. The output is left untouched on failure.
    if (index < 0 || index >= h->numNodes || matrices == nullptr || out == nullptr) {
        return false;
    }
    *out = matrices[index];
    return true;
}

void ClumpCollapseFrames(RpClump* clump) {
    RwFrame* root = RpClumpGetFrame(clump);
    if (root == nullptr) {
        return;
    }
    RpHAnimHierarchy* hierarchy = ClumpGetAnimHierarchy(clump);
    RwFrame* hierarchyFrame = hierarchy != nullptr ? hierarchy->parentFrame : nullptr;
    if (hierarchyFrame == root) {
        hierarchyFrame = nullptr;  // the root owns it: nothing to set apart
    }
    if (hierarchyFrame != nullptr) {
        RwFrameSetIdentity(hierarchyFrame);
        // The hierarchy's frame is cut loose before the root is collapsed, or CollapseInto(root)
        // would destroy it and move the skinned atomics to the root. It goes back under the root
        // once that is done.
        RwFrameRemoveChild(hierarchyFrame);
        CollapseInto(hierarchyFrame);
    }
    CollapseInto(root);
    if (hierarchyFrame != nullptr) {
        RwFrameAddChild(root, hierarchyFrame);
    }
    // Node frames that were destroyed must not be written through again.
    if (hierarchy != nullptr) {
        RpHAnimHierarchyAttach(hierarchy);
    }
}

RpAtomic* ClumpFirstAtomic(RpClump* clump) {
    return clump != nullptr ? clump->atomicFirst : nullptr;
}

void ClumpGetBoundingSphere(RpClump* clump, RwSphere* sphere) {
    RwV3d centre{0, 0, 0};
    // A negative radius means that no sphere has been taken yet; the first atomic replaces it
    // outright.
    RwReal radius = -1.0f;
    for (RpAtomic* atomic = clump->atomicFirst; atomic != nullptr; atomic = atomic->clumpNext) {
        const RwSphere& s = *RpAtomicGetWorldBoundingSphere(atomic);
        if (radius < 0.0f) {
            centre = s.center;
            radius = s.radius;
            continue;
        }
        const RwV3d toCurrent = centre - s.center;
        const RwReal d = std::sqrt(Dot(toCurrent, toCurrent));
        const RwReal span = d + radius + s.radius;
        // The span is the width of both spheres along the line of their centres. It is below the
        // current diameter exactly when d + s.radius < radius: with d 1 and radii 5 and 2, 8 < 10.
        if (span < 2.0f * radius) {
            continue;  // the atomic's sphere lies inside
        }
        if (span < 2.0f * s.radius) {
            centre = s.center;
            radius = s.radius;
            continue;
        }
        // Both spheres stick out here. Centres at x = 0 and 10 with radii 1 and 2 give a span of
        // 13, far ends at 12 and -1, and so centre 5.5 and radius 6.5. Equal spheres on one centre
        // also get this far, and the zero vector spares them a division by zero.
        const RwV3d u = d > 0.0f ? toCurrent * (1.0f / d) : RwV3d{0, 0, 0};
        const RwV3d a = s.center - u * s.radius;
        const RwV3d b = centre + u * radius;
        centre = (a + b) * 0.5f;
        radius = span * 0.5f;
    }
    RpAtomic* first = clump->atomicFirst;
    if (first != nullptr && RpAtomicGetFrame(first) != nullptr) {
        // Only the centre is transformed; the radius keeps its world size even if the frame
        // scales.
        RwMatrix inverse{};
        RwMatrixInvert(&inverse, RwFrameGetLTM(RpAtomicGetFrame(first)));
        RwV3dTransformPoint(&centre, &centre, &inverse);
    }
    sphere->center = centre;
    sphere->radius = radius;
}

void ClumpSetAtomicBoundingSpheres(RpClump* clump, const RwV3d* centre, RwReal radius) {
    const RwSphere sphere{*centre, radius};
    for (RpAtomic* atomic = clump->atomicFirst; atomic != nullptr; atomic = atomic->clumpNext) {
        // RenderWare takes this sphere in the atomic's own space, which for the first atomic is
        // the space ClumpGetBoundingSphere returns its centre in.
        RpAtomicSetBoundingSphere(atomic, &sphere);
    }
}

void ClumpSetCollisionFlags(RpClump* clump, std::uint8_t flags) {
    ClumpSetFlags(clump, flags);
    for (RpAtomic* atomic = clump->atomicFirst; atomic != nullptr; atomic = atomic->clumpNext) {
        AtomicSetCollisionFlags(atomic, flags);
    }
}

void ClumpDetachFrame(RpClump* clump) {
    if (RwFrame* root = RpClumpGetFrame(clump); root != nullptr && RwFrameGetParent(root) != nullptr) {
        RwFrameRemoveChild(root);
    }
    for (RpAtomic* atomic = clump->atomicFirst; atomic != nullptr; atomic = atomic->clumpNext) {
        RpSkinAtomicSetHAnimHierarchy(atomic, nullptr);
    }
}

void ClumpMoveAtomicsToFrames(RpClump* target, RpClump* source) {
    RwFrame* targetRoot = RpClumpGetFrame(target);
    RwFrame* sourceRoot = RpClumpGetFrame(source);
    for (RpAtomic* atomic = source->atomicFirst; atomic != nullptr; atomic = atomic->clumpNext) {
        RwFrame* frame = RpAtomicGetFrame(atomic);
        // Only the frames change: the atomics stay in the source clump's list, so the loop can go
        // on following clumpNext.
        RwFrame* moved = frame == sourceRoot ? nullptr : FrameFindByHAnimID(targetRoot, RpHAnimFrameGetID(frame));
        // An atomic on the root, or on a frame no node of the target
        // names, goes on the target's root: with no frame it would stay
        // at the world's origin.
        RpAtomicSetFrame(atomic, moved ? moved : targetRoot);
    }
    RwFrame* old = RpClumpGetFrame(source);
    // The source lets go of its root before the tree is freed, and by now its atomics have left it
    // too. The source clump is without a frame afterwards.
    RpClumpSetFrame(source, nullptr);
    if (old != nullptr) {
        RwFrameDestroyHierarchy(old);
    }
}

int WorldIsEmpty(RpWorld* world) {
    if (world == nullptr) {
        return 1;
    }
    RwInt32 atomics = 0;
    for (RwInt32 i = 0; i < world->numWorldSectors; ++i) {
        atomics += world->sectors[i]->numAtomics;
    }
    const RwInt32 clumps = RpWorldGetNumClumps(world);
    const RwInt32 lights = RpWorldGetNumLights(world);
    if (atomics == 0 && clumps == 0 && lights == 0) {
        return 1;
    }
    // Kept for a debugger to look at; nothing shows it.
    char text[128];
    // The fixed text is 58 characters and three numbers take at most 11 each, so 91 and the
    // terminator fit.
    std::snprintf(text, sizeof text, "World has %d Atomics. World has %d Clumps. World has %d Lights. ", atomics,
                  clumps, lights);
    (void)text;
    return 0;
}

int TexDictionaryIsUnshared(RwTexDictionary* dict) {
    if (dict == nullptr) {
        return 1;
    }
    int shared = 0;
    for (const RwTexture* t = dict->first; t != nullptr; t = t->dictNext) {
        // One reference is the normal count of a texture that nobody else holds. An empty
        // dictionary therefore counts as unshared.
        shared += RwTextureGetRefCount(t) > 1 ? 1 : 0;
    }
    return shared == 0 ? 1 : 0;
}

RwReal TriangleNormal(const std::uint16_t* triangle, const RwV3d* vertices, RwV3d* normal) {
    // The three indices are not checked against the vertex array. Swapping the first two corners
    // flips the normal.
    return Normal(vertices[triangle[0]], vertices[triangle[1]], vertices[triangle[2]], normal);
}

RwReal TriangleNormalFromPoints(const RwV3d* p0, const RwV3d* p1, const RwV3d* p2, RwV3d* normal) {
    return Normal(*p0, *p1, *p2, normal);
}

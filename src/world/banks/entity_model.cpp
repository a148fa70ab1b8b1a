// The entity's model: built from its model asset with a proxy atomic that
// stands for the whole model in the section worlds, an optional collision
// clump or collision atomic, and the collision volume that goes with them.

#include "framework/level_sections.h"
#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rw_frame.h"
#include "world/animation/anim_clump_hierarchy.h"
#include "world/entity/entity_render.h"
#include "world/entity/entity_services.h"
#include "world/entity/frame_detach.h"
#include "world/entity/game_entity.h"
#include "world/banks/god_clump.h"
#include "world/banks/model_helpers.h"
#include "world/entity/rw_object_owners.h"

#include <algorithm>

namespace {

constexpr float kProxySphereFactor = 1.8f;
constexpr float kModelAtomicSphereFactor = 5.0f;
constexpr std::uint8_t kProxyCollisionFlags = 1;
constexpr std::uint8_t kEntityCollisionFlags = 4;

RwFrame* CountChildWithObjects(RwFrame* child, void* data) {
    auto* found = static_cast<std::pair<int, RwFrame*>*>(data);
    if (FrameHasObjects(child)) {
        if (found->first++ == 0) found->second = child;
    }
    return child;
}

// A frame whose objects lie deeper than the clump's own frame carries the
// proxy, so that the proxy follows the model part that moves.
RwFrame* FrameWithAtomics(RwFrame* frame) {
    if (!frame) return nullptr;
    std::pair<int, RwFrame*> found{0, nullptr};
    RwFrameForAllChildren(frame, CountChildWithObjects, &found);
    if (found.first >= 2) return frame;
    if (found.first == 1) return found.second;
    for (RwFrame* c = RwFrameGetChild(frame); c; c = RwFrameGetNext(c))
        if (RwFrame* f = FrameWithAtomics(c); f && (f != c || FrameHasObjects(c))) return f;
    return frame;
}

// Children of the frame that belong to other entities keep their place in
// the world when this model goes.
void DetachForeignFrames(RwFrame* frame, const GameEntity* self) {
    for (RwFrame* c = RwFrameGetChild(frame); c;) {
        RwFrame* next = RwFrameGetNext(c);
        GameEntity* owner = FrameGetOwnerEntity(c);
        if (owner && owner != self) FrameDetachKeepWorld(c);
        c = next;
    }
}

void ReleaseWorldAtomic(AtomicRef& ref) {
    if (RpAtomic* a = ref.Get()) {
        SectionsRemoveAtomic(a);
        RpAtomicSetFrame(a, nullptr);
        ref.Release();
    }
    ref.Set(nullptr);
}

}  // namespace

int GameEntity::CreateModel(GodClump* asset, int noCollision, int* sized) {
    const EntityServices& s = GetEntityServices();
    Trigger* trigger = m_triggerRef.Get();
    if (sized) *sized = 0;
    if (trigger && s.triggerRenderSort) m_renderSortKey = static_cast<std::uint32_t>(s.triggerRenderSort(trigger));

    RpClump* clump = asset ? asset->GetClump() : nullptr;
    if (!clump) return 0;
    RpClump* collision = noCollision ? nullptr : asset->GetCollisionClump();
    RpClump* render = RpClumpClone(clump);
    if (!render) return 0;
    RpClump* collisionClone = nullptr;
    if (collision) {
        collisionClone = RpClumpClone(collision);
        if (!collisionClone) {
            RpClumpDestroy(render);
            return 0;
        }
    }

    // Placement: where the entity stands now, else where its trigger put it.
    RwMatrix placement;
    RwMatrixSetIdentity(&placement);
    if (RwFrame* old = GetRootFrame()) {
        placement = *RwFrameGetMatrix(old);
    } else if (const RwMatrix* m = trigger && s.triggerPlacement ? s.triggerPlacement(trigger) : nullptr) {
        placement = *m;
    }
    RwFrame* root = RpClumpGetFrame(render);
    if (!root) {
        root = GetRootFrame() ? GetRootFrame() : RwFrameCreate();
        RpClumpSetFrame(render, root);
    }
    m_rootFrameRef.Set(root);
    *RwFrameGetMatrix(root) = placement;
    RwFrameUpdateObjects(root);
    m_move.m_contactPosition = placement.pos;

    if (collisionClone) {
        ClumpMoveAtomicsToFrames(render, collisionClone);
        RpClumpSetFrame(collisionClone, root);
    }

    m_renderClump.Release();
    m_renderClump.Set(render);
    m_renderClump.SetOwner(this);
    m_collisionClump.Release();
    m_collisionClump.Set(collisionClone);
    m_collisionClump.SetOwner(this);

    // The proxy: one sphere test decides whether the whole model is drawn,
    // so the model atomics' own spheres are widened to always pass.
    ReleaseWorldAtomic(m_worldAtomic);
    RpAtomic* proxy = RpAtomicCreate();
    RwSphere sphere{{0.0f, 0.0f, 0.0f}, 0.0f};
    if (proxy) {
        ClumpGetBoundingSphere(render, &sphere);
        sphere.radius *= kProxySphereFactor;
        RpAtomicSetBoundingSphere(proxy, &sphere);
        ClumpSetAtomicBoundingSpheres(render, &sphere.center, (sphere.radius + 1.0f) * kModelAtomicSphereFactor);
        AtomicSetCollisionFlags(proxy, kProxyCollisionFlags);
        RpAtomicSetRenderCallBack(proxy, ProxyAtomicRenderCallback);
        if (RpAtomic* first = ClumpFirstAtomic(render)) RpAtomicSetPipeline(proxy, RpAtomicGetPipeline(first));
        RpAtomicSetFrame(proxy, FrameWithAtomics(root));
        SectionsPlaceAtomic(proxy);
        m_worldAtomic.Set(proxy);
        m_worldAtomic.SetOwner(this);
    }

    const std::uint64_t triggerFlags = trigger && s.triggerFlags ? s.triggerFlags(trigger) : 0;
    SetStateBit(eEntityEntityPass, (triggerFlags & kTriggerFlagNoEntityPass) ? 0 : 1);

    if (collisionClone) {
        ClumpSetCollisionFlags(collisionClone, kEntityCollisionFlags);
        SectionsPlaceClump(collisionClone);
        m_hitTestMode = 2;
    }

    if (RpHAnimHierarchy* h = ClumpGetAnimHierarchy(render)) {
        // The clone's own interpolator: without one no animation poses it
        // and no root motion moves it.
        AnimBindClumpHierarchy(render, nullptr);
        RpHAnimHierarchyAttach(h);
        if (collisionClone)
            RpHAnimHierarchySetFlags(h, RpHAnimHierarchyGetFlags(h) | rpHANIMHIERARCHYUPDATEMODELLINGMATRICES);
    }

    // Model files carry a bounding sphere for collision, never a box, so
    // the volume comes from the proxy sphere.
    if (collisionClone && sized) {
        ComputeCollisionSize();
        *sized = 1;
    }

    if (asset->GetUVAnimDictionary()) SetFlag2(eFlag2AnimTextures, true);

    if (!noCollision && !collisionClone && HasState(eEntityEntityPass)) {
        ReleaseWorldAtomic(m_collisionAtomic);
        if (RpAtomic* c = RpAtomicCreate()) {
            RwSphere inner = sphere;
            inner.radius = sphere.radius / kProxySphereFactor;
            RpAtomicSetBoundingSphere(c, &inner);
            RpAtomicSetFrame(c, proxy ? RpAtomicGetFrame(proxy) : root);
            RpAtomicSetFlags(c, 0);  // neither drawn nor tested by the engine
            AtomicSetCollisionFlags(c, kEntityCollisionFlags);
            SectionsPlaceAtomic(c);
            m_collisionAtomic.Set(c);
            m_collisionAtomic.SetOwner(this);
        }
        if (sized) {
            ComputeCollisionSize();
            *sized = 1;
        }
    }

    float size[6];
    if (trigger && (triggerFlags & kTriggerFlagCollisionSize) && s.triggerCollisionSize &&
        s.triggerCollisionSize(trigger, size)) {
        m_radius = size[0];
        m_halfHeight = size[1];
        m_stepHeight = size[2];
        m_centreOffset = RwV3d{size[3], size[4], size[5]};
    }
    return 1;
}

void GameEntity::ComputeCollisionSize() {
    m_centreOffset = RwV3d{0.0f, 0.0f, 0.0f};
    if (RpAtomic* proxy = m_worldAtomic.Get()) {
        m_radius = RpAtomicGetBoundingSphere(proxy)->radius / kProxySphereFactor;
        const float h = m_radius * 0.5f;
        m_halfHeight = h;
        m_centreOffset.y = h;
        m_stepHeight = h - 40.0f < 0.0f ? h * 0.5f : h - 40.0f;
    } else {
        m_centreOffset.y = 90.0f;
        m_radius = 45.0f;
        m_stepHeight = 80.0f;
        m_halfHeight = 90.0f;
    }
}

RpAtomic* GameEntity::GetCollisionAtomic() {
    if (RpClump* c = m_collisionClump.Get())
        if (RpAtomic* a = ClumpFirstAtomic(c)) return a;
    return m_collisionAtomic.Get();
}

int GameEntity::DestroyModel() {
    if (RpAtomic* c = m_collisionAtomic.Get()) {
        RpAtomicSetFrame(c, nullptr);
        m_collisionAtomic.Release();
    }
    m_collisionAtomic.Set(nullptr);
    m_rootFrameRef.Set(nullptr);
    if (RpClump* c = m_collisionClump.Get()) {
        for (RpAtomic* a = c->atomicFirst; a; a = a->clumpNext)
            if (RwFrame* f = RpAtomicGetFrame(a)) DetachForeignFrames(f, this);
        RpClumpSetFrame(c, nullptr);
        SectionsRemoveClump(c);
    }
    ReleaseWorldAtomic(m_worldAtomic);
    m_collisionClump.Release();
    m_renderClump.Release();
    return 1;
}

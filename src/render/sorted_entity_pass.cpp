/*
 * Draws the atomics in view in three groups, each from far to near. RenderSortedEntities opens the
 * pass and walks the sectors in the camera's frustum; CollectSector and CollectAtomic filter what
 * they hold, and SortedAtomicInsert links each atomic left into its group's binary tree by view
 * depth. RenderSortedTree then draws the trees in group order. The list lasts for one pass, while
 * the render frame mark stays on the atomic and the drawn state on its owner.
 */
#include "render/sorted_entity_pass.h"

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_pvs.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rp_world_sector.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_render_state.h"
#include "render/camera_passes.h"
#include "render/entity_lighting.h"
#include "render/render_settings.h"
#include "world/entity/entity_render.h"
#include "world/entity/game_entity.h"
#include "world/entity/rw_object_owners.h"

#include <cstdint>

namespace {

struct CollectContext {
    RwCamera* camera;
    int usePvs;
    SortedAtomicList* list;
};

// An atomic whose callback is not the proxy one goes through RenderEntityAtomic first; the
// callback, if set, runs in either case.
void DrawSortedAtomic(RpAtomic* atomic) {
    RpAtomicCallBackRender callback = RpAtomicGetRenderCallBack(atomic);
    if (callback != ProxyAtomicRenderCallback) RenderEntityAtomic(atomic, nullptr, nullptr);
    if (callback) callback(atomic);
}

RpAtomic* CollectAtomic(RpAtomic* atomic, void* data) {
    auto* ctx = static_cast<CollectContext*>(data);
    if (!(RpAtomicGetFlags(atomic) & rpATOMICRENDER)) return atomic;
    // Once per render frame (one camera update) however many of the
    // world's sectors it lies in.
    const RwUInt32 renderFrame = RwEngineGetRenderFrame();
    if (RpAtomicGetRenderFrame(atomic) == renderFrame) return atomic;
    // Marked before the frustum and owner tests, so an atomic that fails them is not tested again
    // from its other sectors.
    RpAtomicSetRenderFrame(atomic, renderFrame);
    if (RwCameraFrustumTestSphere(ctx->camera, RpAtomicGetWorldBoundingSphere(atomic)) == rwSPHEREOUTSIDE)
        return atomic;
    GameEntity* owner = AtomicGetOwnerEntity(atomic);
    if (owner && owner->HasState(eEntityNoRender)) return atomic;
    RwFrame* frame = RpAtomicGetFrame(atomic);
    if (!frame) return atomic;
    const RwV3d view = RwCameraWorldToCameraSpace(ctx->camera, &RwFrameGetLTM(frame)->pos);
    SortedAtomicInsert(ctx->list, atomic, view.z);
    if (owner) owner->SetState(eEntityDrawn);
    return atomic;
}

RpWorldSector* CollectSector(RpWorldSector* sector, void* data) {
    auto* ctx = static_cast<CollectContext*>(data);
    // A hidden sector leaves its atomics unmarked, so one that also lies in a visible sector is
    // still collected there.
    if (ctx->usePvs && !RpPVSWorldSectorVisible(sector)) return sector;
    RpWorldSectorForAllAtomics(sector, CollectAtomic, data);
    return sector;
}

void SetState(RwRenderState state, std::uintptr_t value) {
    RwRenderStateSet(state, reinterpret_cast<void*>(value));
}

}  // namespace

// No owner or a key above 2 gives group 0, so the result can index roots directly.
int SortedAtomicGroup(const RpAtomic* atomic) {
    const GameEntity* owner = AtomicGetOwnerEntity(atomic);
    if (!owner) return 0;
    const std::uint32_t group = owner->m_renderSortKey;
    return group <= 2 ? static_cast<int>(group) : 0;
}

// Deeper atomics go left, equal ones right: depths 50, 80, 20 are drawn as 80, 50, 20, and ties
// keep their order of arrival. A full list draws the atomic at once, ahead of the queued ones.
void SortedAtomicInsert(SortedAtomicList* list, RpAtomic* atomic, float depth) {
    const int group = SortedAtomicGroup(atomic);
    if (list->count >= kSortedAtomicCapacity) {
        DrawSortedAtomic(atomic);
        return;
    }
    SortedAtomicNode* node = &list->nodes[list->count++];
    *node = SortedAtomicNode{depth, atomic, nullptr, nullptr};
    SortedAtomicNode** place = &list->roots[group];
    while (*place) place = (*place)->depth < depth ? &(*place)->left : &(*place)->right;
    *place = node;
}

void RenderSortedTree(SortedAtomicList* list, SortedAtomicNode* node) {
    // Iterative in-order walk: a tree of equal depths is one long chain.
    SortedAtomicNode* stack[kSortedAtomicCapacity];
    // Each node is pushed once, so a stack of the list's capacity holds even that chain.
    int top = 0;
    (void)list;
    while (node || top > 0) {
        while (node) {
            stack[top++] = node;
            node = node->left;
        }
        node = stack[--top];
        if (node->atomic) DrawSortedAtomic(node->atomic);
        node = node->right;
    }
}

void RenderSortedEntities(RwCamera* camera, RpWorld* world, int usePvs) {
    if (!BeginEntityPass(camera, world, 1, 0.0f)) return;
    // Comes before collecting, since a full list already draws there.
    ResetEntityLightState();
    SortedAtomicList list;
    if (GetRenderSettings().collectEntities) {
        CollectContext ctx{camera, usePvs, &list};
        RwCameraForAllSectorsInFrustum(camera, CollectSector, &ctx);
    }
    SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
    RenderSortedTree(&list, list.roots[0]);
    // Group 1 draws over what is there, whatever its depth; the test is back on for group 2.
    SetState(rwRENDERSTATEZTESTENABLE, 0);
    RenderSortedTree(&list, list.roots[1]);
    SetState(rwRENDERSTATEZTESTENABLE, 1);
    RenderSortedTree(&list, list.roots[2]);
    EndEntityPass(camera, world);
}

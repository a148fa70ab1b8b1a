/*
 * Gathers steps in an entity's life: getting its memory, tying it to animation, script and named
 * objects, and telling it about hits. Script objects are held as handles and reached through the
 * function table of GetEntityServices, whose entries may be unset; each use checks its entry
 * first, and an unset one gives 0, none or no action. Hit messages go through PostToEntity to the
 * entity's AI object, with their arguments as 32-bit words.
 */
#include "world/entity/world_entity_support.h"

#include "god/god_database.h"
#include "god/god_named_object.h"
#include "god/god_set.h"
#include "platform/rw/rp_hanim.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_system.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_services.h"
#include "world/entity/game_entity.h"
#include "world/banks/god_clump.h"
#include "world/banks/model_helpers.h"

#include <bit>

namespace {

constexpr std::uint64_t kTriggerFlagMayEvict = 1ull << 18;

}  // namespace

void* AllocateTriggerEntity(Trigger* trigger, int consoleSize) {
    const EntityServices& s = GetEntityServices();
    // Without a trigger, or without the service, the flags and type fall back to 0, so the entity
    // is allocated as not evictable.
    const std::uint64_t flags = trigger && s.triggerFlags ? s.triggerFlags(trigger) : 0;
    const int type = trigger && s.triggerType ? s.triggerType(trigger) : 0;
    return GameEntity::Allocate(consoleSize, (flags & kTriggerFlagMayEvict) ? 1 : 0, type);
}

// After true the entity has been destroyed, so the caller must not use its pointer again.
bool DroppedIfCreationFailed(GameEntity* entity) {
    if (!entity->HasState(eEntityCreationFailed)) return false;
    GameEntity::Destroy(entity, 0);
    return true;
}

GodClump* LoadedModel(GodID id) { return id.IsNone() ? nullptr : GodAsClump(GodAssetFind(id)); }

bool TakePrimaryAnimObject(GameEntity* e, int kind, bool updateModelling) {
    // The old object goes first, so when no new one can be had the entity is left with handle 0
    // and no object rather than with its former one.
    ReleasePrimaryAnimObject(e);
    RpHAnimHierarchy* h = e->m_renderClump.Get() ? ClumpGetAnimHierarchy(e->m_renderClump.Get()) : nullptr;
    const AnimObjectHandle handle = AnimObjectCreate(kind);
    AnimObject* anim = AnimObjectFromHandle(handle);
    if (!anim) return false;
    e->m_animHandle = handle;
    e->m_anim = anim;
    // A missing render clump or hierarchy is no failure: the object is still taken and owned, only
    // not attached.
    if (h) {
        anim->AttachHierarchy(h);
        if (updateModelling)
            RpHAnimHierarchySetFlags(h, RpHAnimHierarchyGetFlags(h) | rpHANIMHIERARCHYUPDATEMODELLINGMATRICES);
    }
    anim->SetOwner(e);
    return true;
}

// Handle and pointer are cleared together, so a second call releases nothing.
void ReleasePrimaryAnimObject(GameEntity* e) {
    if (e->m_animHandle) AnimObjectRelease(e->m_animHandle);
    e->m_animHandle = 0;
    e->m_anim = nullptr;
}

std::uint32_t CreateEntityAIObject(GameEntity* owner, GodID stateMachine, GodID taskList) {
    const EntityServices& s = GetEntityServices();
    return s.createAIObject ? s.createAIObject(owner, stateMachine, taskList) : 0;
}

AIObject* EntityAIObjectOf(std::uint32_t handle) {
    const EntityServices& s = GetEntityServices();
    return handle && s.aiObjectOf ? s.aiObjectOf(handle) : nullptr;
}

// The caller's handle becomes 0 even when the service is unset, so it cannot be destroyed twice
// through the same variable.
void DestroyEntityAIObject(std::uint32_t* handle) {
    const EntityServices& s = GetEntityServices();
    if (*handle && s.destroyAIObject) s.destroyAIObject(*handle);
    *handle = 0;
}

std::uint32_t CreateEntityPObject(GameEntity* owner, int mode) {
    const EntityServices& s = GetEntityServices();
    return s.createPObject ? s.createPObject(owner, mode) : 0;
}

PObject* EntityPObjectOf(std::uint32_t handle) {
    const EntityServices& s = GetEntityServices();
    return handle && s.pObjectOf ? s.pObjectOf(handle) : nullptr;
}

void DestroyEntityPObject(std::uint32_t* handle) {
    const EntityServices& s = GetEntityServices();
    if (*handle && s.destroyPObject) s.destroyPObject(*handle);
    *handle = 0;
}

void PostToEntity(GameEntity* e, const char* name, const std::uint32_t* args, int count) {
    const EntityServices& s = GetEntityServices();
    if (s.postMessage) s.postMessage(name, e->GetAIObject(), args, count);
}

void PostBulletHit(GameEntity* e) {
    const std::uint32_t zero = 0;
    PostToEntity(e, "HitByBullet", nullptr, 0);
    PostToEntity(e, "HitByBulletRWS", &zero, 1);
}

// Keeps the bit pattern instead of converting the number: 1.0f becomes 0x3F800000, not 1.
std::uint32_t FloatArgument(float value) { return std::bit_cast<std::uint32_t>(value); }

void PostExplosionHit(GameEntity* e, const RwV3d& from, std::uint32_t value) {
    std::uint32_t inFront = 0;
    if (const RwV3d* p = e->GetPosition()) {
        const RwV3d* forward = e->GetForward();
        const RwV3d d{p->x - from.x, p->y - from.y, p->z - from.z};
        // With forward (0, 0, 1) and the entity at z = 10, a blast at z = 20 gives a dot product
        // of -10 and the flag 1; a blast at z = 0 gives 10 and the flag 0. A product of exactly 0
        // counts as in front, and a missing position or forward axis leaves 0.
        inFront = forward && d.x * forward->x + d.y * forward->y + d.z * forward->z <= 0.0f ? 1 : 0;
    }
    const std::uint32_t args[5] = {FloatArgument(from.x), FloatArgument(from.y), FloatArgument(from.z), value,
                                   inFront};
    const std::uint32_t zero = 0;
    PostToEntity(e, "HitByExplosion", args, 5);
    PostToEntity(e, "HitByExplosionRWS", &zero, 1);
}

namespace {
// A named object, or a set of them (which binds as one).
bool IsNamedObject(const GodAsset* a) {
    return a && (a->GetType() == GodNamedObject::kType || a->GetType() == GodSet::kType);
}
}  // namespace

void BindNamedObject(GodID id, const GameEntity* e, std::uint32_t flags) {
    GodAsset* a = id.IsNone() ? nullptr : GodAssetFind(id);
    // The type is checked before the cast below, since an id may name an asset of another kind;
    // such an id is ignored.
    if (!IsNamedObject(a)) return;
    auto* named = static_cast<GodNamedObject*>(a);
    EntityHandle handle = 0;
    StoreEntityHandle(&handle, e);
    named->target = handle;
    named->flags = flags;
}

void ClearNamedObject(GodID id) {
    GodAsset* a = id.IsNone() ? nullptr : GodAssetFind(id);
    if (IsNamedObject(a)) static_cast<GodNamedObject*>(a)->target = 0;
}

bool RefusesSide(std::uint32_t shooterKind, bool side1Hits, bool side2Hits) {
    // Only the low three bits hold the side, so kind 9 (binary 1001) is side 1. Sides other than 1
    // and 2 are never refused.
    const std::uint32_t side = shooterKind & 0x7;
    return (side == 1 && !side1Hits) || (side == 2 && !side2Hits);
}

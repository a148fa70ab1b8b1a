/*
 * Writes and reads the owner field in the link record attached to atomics, clumps, frames and
 * lights. The setters store the entity's handle, and the getters resolve that handle anew on each
 * call, so an owner that was set earlier may later be found as none. An object without a link
 * record takes no owner and reports none.
 */
#include "world/entity/rw_object_owners.h"

#include "framework/rw_object_plugins.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

namespace {
// No entity gives handle 0, so passing null to a setter clears the owner.
EntityHandle HandleOf(const GameEntity* entity) { return entity ? entity->GetHandle() : 0; }
}  // namespace

void AtomicSetOwner(RpAtomic* atomic, const GameEntity* entity) {
    if (EntityLinkData* r = AtomicGameData(atomic)) r->m_owner = HandleOf(entity);
}

void ClumpSetOwner(RpClump* clump, const GameEntity* entity) {
    if (EntityLinkData* r = ClumpGameData(clump)) r->m_owner = HandleOf(entity);
}

void FrameSetOwner(RwFrame* frame, const GameEntity* entity) {
    if (EntityLinkData* r = FrameGameData(frame)) r->m_owner = HandleOf(entity);
}

void LightSetOwner(RpLight* light, const GameEntity* entity) {
    if (LightLinkData* r = LightGameData(light)) r->m_owner = HandleOf(entity);
}

GameEntity* AtomicGetOwnerEntity(const RpAtomic* atomic) {
    const EntityLinkData* r = AtomicGameData(atomic);
    return r != nullptr ? EntityFromHandleValue(r->m_owner) : nullptr;
}

GameEntity* ClumpGetOwnerEntity(const RpClump* clump) {
    const EntityLinkData* r = ClumpGameData(clump);
    return r != nullptr ? EntityFromHandleValue(r->m_owner) : nullptr;
}

GameEntity* FrameGetOwnerEntity(const RwFrame* frame) {
    const EntityLinkData* r = FrameGameData(frame);
    return r != nullptr ? EntityFromHandleValue(r->m_owner) : nullptr;
}

/*
 * These natives resolve the script's owner to an AnimatedBGEntity and act on it, or change nothing
 * when the owner is not one. The two attach natives also take an entity handle: one that resolves
 * to no entity means detach, and one that does resolve must be the player's. The last native goes
 * the other way and reports who is using the mounted weapon.
 */
#include "script/natives/entities/script_animated_bg_natives.h"

#include "script/objects/ai_object.h"
#include "script/natives/services/native_owner.h"
#include "world/classes/animated_bg_entity.h"
#include "world/entity/entity_handle.h"
#include "world/entity/level_globals.h"

namespace {

// Null both when the owner has no entity and when its entity is of another class, so callers need
// a single test.
AnimatedBGEntity* OwnerAnimatedBG(ObjectHandle owner) {
    GameEntity* entity = NativeOwnerEntity(owner);
    return entity ? entity->AsAnimatedBGEntity() : nullptr;
}

// Compares bits 4 to 25 of the kind word and ignores the rest. The entity must not be null.
bool IsPlayer(GameEntity* entity) { return (entity->KindWord() & 0x3FFFFF0u) == eKindPlayer; }

}  // namespace

void NativeSetAnimatedBGEntityType(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t type = call.Int(0);
    call.Return();
    if (AnimatedBGEntity* bg = OwnerAnimatedBG(owner)) bg->m_type = type;
}

void NativeAttachPlayerToAnimatedBGEntity(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const EntityHandle handle = call.Word(0);
    const auto point = call.Word(1);
    const std::int32_t value = call.Int(2);
    const std::int32_t attach = call.Int(3);
    call.Return();
    AnimatedBGEntity* bg = OwnerAnimatedBG(owner);
    if (!bg) return;
    GameEntity* entity = EntityFromHandleValue(handle);
    if (!entity) {
        // No one named: the local player gets off, if he rides.
        bg->DetachPlayer(LevelGlobalGet(0));
        return;
    }
    // An entity other than the player changes nothing: nobody is attached or detached.
    if (IsPlayer(entity)) bg->AttachPlayer(entity, point, value, attach);
}

void NativeAnimatedBGEntityAttachPlayerToMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const EntityHandle handle = call.Word(0);
    call.Return();
    AnimatedBGEntity* bg = OwnerAnimatedBG(owner);
    if (!bg) return;
    GameEntity* entity = EntityFromHandleValue(handle);
    if (!entity)
        bg->DetachPlayerFromMountedWeapon();
    else if (IsPlayer(entity))
        bg->AttachPlayerToMountedWeapon(entity);
}

void NativeAnimatedBGEntityMountedWeaponGetAttachedPlayer(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AnimatedBGEntity* bg = OwnerAnimatedBG(owner);
    GameEntity* weapon = bg ? bg->GetMountedWeapon() : nullptr;
    GameEntity* user = weapon ? weapon->GetAttachedProp(0) : nullptr;
    AIObject* ai = user ? user->GetAIObject() : nullptr;
    // The script gets 0 when any link of the chain is missing: the background object, its weapon,
    // the prop in slot 0 or that prop's AI object.
    call.ReturnWord(ai ? ai->m_handle : 0);
}

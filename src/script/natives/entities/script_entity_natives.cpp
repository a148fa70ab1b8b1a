/*
 * Scripts read and change an entity's physical state here, and a target that cannot be found makes
 * a setter do nothing and a getter return 0. The target is the script's owner, an AI object given
 * by handle, or an entity or trigger given by name. Most setters go through WithOwnerEntity or
 * WithNamedAIObject, which read the arguments, return to the script and then run a small action on
 * the entity. Trigger tests share InTrigger, and the trigger, send-flying and mesh-swap work is
 * done by service hooks that may be null.
 */
#include "script/natives/entities/script_entity_natives.h"

#include "script/image/named_asset.h"
#include "script/natives/services/native_owner.h"
#include "script/natives/services/native_services.h"
#include "world/collision/entity_hit_tests.h"
#include "world/entity/entity_list.h"
#include "world/entity/game_entity.h"

#include <cmath>

namespace {

// Flag bit 8: the entity may not fall through the world.
constexpr std::uint32_t kNoFallThroughWorld = 0x100;

// Natives of one int or bool argument that act on the owner entity.
template <typename Action>
void WithOwnerEntity(ObjectHandle owner, const ScriptNativeRecord* record, Action action) {
    // The return is made before the owner is looked up, so the script's call completes even when
    // there is no entity. The action runs after it and cannot give the script a value.
    NativeCall call(record);
    const std::int32_t value = call.Int(0);
    call.Return();
    if (GameEntity* entity = NativeOwnerEntity(owner)) action(entity, value);
}

// Natives of (AI object, int) that act on that AI object's entity.
template <typename Action>
void WithNamedAIObject(const ScriptNativeRecord* record, Action action) {
    // Argument 0 is the target's handle and argument 1 the value, so these natives do not use
    // their owner.
    NativeCall call(record);
    const ObjectHandle handle = call.Word(0);
    const std::int32_t value = call.Int(1);
    call.Return();
    // A handle of 0 is treated as no target without a lookup.
    if (GameEntity* entity = handle ? NativeEntityOfAIObject(handle) : nullptr) action(entity, value);
}

// False also when the entity has no position or no contains service is installed, so callers
// cannot tell these cases from being outside. Both pointers must be valid.
bool InTrigger(GameEntity* entity, const Trigger* trigger) {
    const RwV3d* position = entity->GetLocalPosition();
    auto contains = GetNativeTriggerServices().contains;
    return position && contains && contains(trigger, position);
}

}  // namespace

void NativeGetHitPoints(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* entity = NativeEntityOfAIObject(call.Word(0));
    // A missing entity reads the same as one with 0 hit points.
    call.ReturnInt(entity ? entity->GetHitPoints() : 0);
}

void NativeSetHitPoints(ObjectHandle, const ScriptNativeRecord* record) {
    WithNamedAIObject(record, [](GameEntity* e, std::int32_t v) { e->SetHitPoints(v); });
}

// The value is added to the present hit points, where NativeSetHitPoints replaces them.
void NativeIncrementHitPoints(ObjectHandle, const ScriptNativeRecord* record) {
    WithNamedAIObject(record, [](GameEntity* e, std::int32_t v) { e->AddHitPoints(v); });
}

void NativeGetDamageLevel(ObjectHandle owner, const ScriptNativeRecord* record) {
    GameEntity* entity = NativeOwnerEntity(owner);
    // There are no arguments to read, so a temporary NativeCall is enough to return the value.
    NativeCall(record).ReturnInt(entity ? entity->GetDamageLevel() : 0);
}

void NativeSetDamageLevel(ObjectHandle owner, const ScriptNativeRecord* record) {
    WithOwnerEntity(owner, record, [](GameEntity* e, std::int32_t v) { e->SetDamageLevel(v); });
}

void NativeGetDestructionID(ObjectHandle owner, const ScriptNativeRecord* record) {
    GameEntity* entity = NativeOwnerEntity(owner);
    NativeCall(record).ReturnInt(entity ? entity->GetDestructionId() : 0);
}

void NativeSetGravity(ObjectHandle owner, const ScriptNativeRecord* record) {
    WithOwnerEntity(owner, record, [](GameEntity* e, std::int32_t on) { e->SetGravity(on); });
}

void NativeSetNoFallThroughWorld(ObjectHandle owner, const ScriptNativeRecord* record) {
    // Passes the switch on to one state bit, so the bit's meaning lies with the code that reads
    // it.
    WithOwnerEntity(owner, record, [](GameEntity* e, std::int32_t on) { e->SetStateBit(kNoFallThroughWorld, on); });
}

void NativeSetEnvCollisionNotification(ObjectHandle owner, const ScriptNativeRecord* record) {
    WithOwnerEntity(owner, record, [](GameEntity* e, std::int32_t on) { e->SetCollisionNotification(on); });
}

void NativeSetWallCollisionNotification(ObjectHandle owner, const ScriptNativeRecord* record) {
    WithOwnerEntity(owner, record, [](GameEntity* e, std::int32_t on) { e->SetWallCollisionNotification(on); });
}

void NativeSetGroundCollisionNotification(ObjectHandle owner, const ScriptNativeRecord* record) {
    WithOwnerEntity(owner, record, [](GameEntity* e, std::int32_t on) { e->SetGroundCollisionNotification(on); });
}

void NativeSetCollideWithFlags(ObjectHandle, const ScriptNativeRecord* record) {
    // Adds the given bits and keeps those already set: a mask of 5 given 2 becomes 7. Passing 0
    // changes nothing.
    WithNamedAIObject(record, [](GameEntity* e, std::int32_t bits) { e->m_queryMask |= static_cast<std::uint32_t>(bits); });
}

// The counterpart of NativeSetCollideWithFlags: only the given bits are dropped, so a mask of 7
// given 2 becomes 5.
void NativeClearCollideWithFlags(ObjectHandle, const ScriptNativeRecord* record) {
    WithNamedAIObject(record,
                      [](GameEntity* e, std::int32_t bits) { e->m_queryMask &= ~static_cast<std::uint32_t>(bits); });
}

void NativeSetJiggleReactionOnNamedEntity(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t on = call.Int(0);
    // Here the switch comes first and the name second, the reverse of the natives that take an AI
    // object and a value.
    GameEntity* entity = NamedEntity(NamedAsset(call.God(1)));
    call.Return();
    // Any value but 0 counts as on.
    if (entity) entity->m_jiggleReaction = on != 0;
}

void NativeSetJiggleReactionOnEntity(ObjectHandle owner, const ScriptNativeRecord* record) {
    WithOwnerEntity(owner, record, [](GameEntity* e, std::int32_t on) { e->m_jiggleReaction = on != 0; });
}

void NativeSetVelocity(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const RwV3d v{call.Float(0), call.Float(1), call.Float(2)};
    call.Return();
    // The three arguments replace the whole velocity; nothing of the old one is kept.
    if (GameEntity* entity = NativeOwnerEntity(owner)) entity->SetVelocity(&v);
}

void NativeScaleVelocity(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float factor = call.Float(0);
    call.Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    // Null covers both a missing entity and an entity that has no velocity to scale; either way
    // nothing is set.
    const RwV3d* velocity = entity ? entity->GetVelocity() : nullptr;
    if (!velocity) return;
    // Even a factor of 0 leaves the entity flagged as moving, as SetVelocity does.
    const RwV3d scaled{velocity->x * factor, velocity->y * factor, velocity->z * factor};
    entity->SetVelocity(&scaled);
}

void NativeGetVelocityMagnitude(ObjectHandle owner, const ScriptNativeRecord* record) {
    GameEntity* entity = NativeOwnerEntity(owner);
    const RwV3d* v = entity ? entity->GetVelocity() : nullptr;
    // The length of the vector, so the direction is lost: (3, 0, 4) gives 5. No entity or no
    // velocity gives 0, the same as standing still.
    NativeCall(record).ReturnFloat(v ? std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z) : 0.0f);
}

void NativeSetCollision(ObjectHandle owner, const ScriptNativeRecord* record) {
    WithOwnerEntity(owner, record, [](GameEntity* e, std::int32_t on) { e->SetCollidable(on); });
}

void NativeSetEnvironmentCollision(ObjectHandle owner, const ScriptNativeRecord* record) {
    WithOwnerEntity(owner, record, [](GameEntity* e, std::int32_t on) { e->SetWorldCollision(on); });
}

void NativeSetEntityCollision(ObjectHandle owner, const ScriptNativeRecord* record) {
    WithOwnerEntity(owner, record, [](GameEntity* e, std::int32_t on) { e->SetEntityCollision(on); });
}

void NativeSetNoRender(ObjectHandle owner, const ScriptNativeRecord* record) {
    WithOwnerEntity(owner, record, [](GameEntity* e, std::int32_t on) { e->SetNoRender(on); });
}

// Acts on the owner entity's own proximity test, whereas NativeSetTriggerProximityChecks needs an
// owner that is a trigger.
void NativeSetTriggerCollision(ObjectHandle owner, const ScriptNativeRecord* record) {
    WithOwnerEntity(owner, record, [](GameEntity* e, std::int32_t on) { e->EnableProximityTest(on); });
}

void NativeSetTriggerProximityChecks(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t on = call.Int(0);
    call.Return();
    Trigger* trigger = NativeOwnerTrigger(owner);
    auto set = GetNativeTriggerServices().setProximityChecksOff;
    // The service takes an off switch, so the script's value is turned round: 0 passes true and
    // any other value passes false.
    if (trigger && set) set(trigger, on == 0);
}

void NativeIsNamedEntityInTrigger(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* entity = NativeEntityOfAIObject(call.Word(0));
    Trigger* trigger = NamedTrigger(NamedAsset(call.God(1)));
    // The answer is 0 when the entity or the trigger cannot be found, as well as when the entity
    // is outside.
    call.ReturnInt(entity && trigger && InTrigger(entity, trigger) ? 1 : 0);
}

void NativeGetNumberOfObjectsInTrigger(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t list = call.Int(0);
    Trigger* trigger = NamedTrigger(NamedAsset(call.God(1)));
    int count = 0;
    // A list number outside 0-15 names no list.
    if (trigger && list >= 0 && list < kEntityListCount) {
        // Walks the list from its head through m_next and tests every entity, so the cost grows
        // with the length of the list. Entities without a position are not counted.
        for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next) count += InTrigger(e, trigger) ? 1 : 0;
    }
    // An unknown trigger or list number gives 0, the same as an empty trigger.
    call.ReturnInt(count);
}

// The value is handed to NotifyTargetDestroyed rather than set on the entity here.
void NativeSetDeadFlag(ObjectHandle owner, const ScriptNativeRecord* record) {
    // SetDeadFlag(0) still tells the entities that target the owner.
    WithOwnerEntity(owner, record, [](GameEntity* e, std::int32_t dead) { NotifyTargetDestroyed(e, dead); });
}

void NativeSendFlying(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // Arguments 0 to 2 are the direction, passed on as given without being normalised; argument 3
    // is the speed.
    const RwV3d direction{call.Float(0), call.Float(1), call.Float(2)};
    const float speed = call.Float(3);
    call.Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    if (!entity) return;
    const ScriptNativeServices& s = GetScriptNativeServices();
    // The class decides which service is called. Soldiers are tried first, then gimps, and an
    // entity of any other class is left alone.
    if (SoldierEntity* soldier = entity->AsSoldierEntity()) {
        if (s.soldierSendFlying) s.soldierSendFlying(soldier, &direction, speed);
    } else if (GimpEntity* gimp = entity->AsGimpEntity()) {
        if (s.gimpSendFlying) s.gimpSendFlying(gimp, &direction, speed);
    }
}

void NativeSwapToDestroyedVersion(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    // Stays null for an owner without an entity or of another class, and then no swap is asked
    // for.
    MeshSwapDestructableEntity* destructable = entity ? entity->AsMeshSwapDestructableEntity() : nullptr;
    if (destructable && GetScriptNativeServices().swapToDestroyedMesh)
        GetScriptNativeServices().swapToDestroyedMesh(destructable);
}

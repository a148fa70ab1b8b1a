/*
 * Answers script calls about mounted weapons and props by turning the calling object's handle into
 * a soldier, a player or a plain entity and acting on that. Arguments are read before the return
 * is written; handlers without a result return first and act afterwards, while those with one
 * return last. A handle that finds no entity of the wanted kind leads to no action, or to a zero
 * result. The function at the end gathers the handlers into a table for the caller to install.
 */
#include "actors/mounted/mounted_weapon_natives.h"

#include "actors/mounted/mounted_weapon_entity.h"
#include "actors/player/player_entity.h"
#include "actors/soldiers/soldier_entity.h"
#include "ai/controller/ai_data.h"
#include "ai/paths/path_graph_node.h"
#include "levelobjects/level/level_shell.h"
#include "platform/rw/rw_frame.h"
#include "script/image/named_asset.h"
#include "script/natives/services/native_owner.h"
#include "world/entity/entity_handle.h"
#include "world/entity/level_globals.h"

#include <cmath>

namespace {

// What a prop is held by (the grip bone) once attached.
constexpr std::int32_t kPropHoldBone = 400;

MountedWeaponEntity* AsWeapon(GameEntity* e) { return e ? e->AsMountedWeaponEntity() : nullptr; }
MountedWeaponEntity* WeaponOf(const EntityHandle& handle) { return AsWeapon(EntityFromHandle(&handle)); }
SoldierEntity* OwnerSoldier(ObjectHandle owner) {
    GameEntity* e = NativeOwnerEntity(owner);
    return e ? e->AsSoldierEntity() : nullptr;
}
PlayerEntity* OwnerPlayer(ObjectHandle owner) {
    GameEntity* e = NativeOwnerEntity(owner);
    return e ? e->AsPlayerEntity() : nullptr;
}
// Gives the weapon assigned to the soldier, whether or not he is on it at the moment; callers that
// need him on it test m_onMountedWeapon themselves.
MountedWeaponEntity* OwnerSoldierWeapon(ObjectHandle owner) {
    SoldierEntity* s = OwnerSoldier(owner);
    return s ? WeaponOf(s->m_mountedWeapon) : nullptr;
}

// The player leaves its mounted weapon when it lets it go.
void DetachPlayer(PlayerEntity* player) {
    MountedWeaponEntity* weapon = WeaponOf(player->m_mountedWeapon);
    // CanDismount is told whether the weapon belongs to something other than a mounted weapon
    // trigger. When it refuses, the player simply stays on the gun.
    if (!weapon || !player->m_onMountedWeapon || !weapon->CanDismount(weapon->m_ownerKind != eMountedOwnerTrigger))
        return;
    weapon->DetachEntity(player);
    player->SetPlayerState(PlayerEntity::eOnFoot);
    GetLevelShell().SetCrosshairMode(0);
}

void DetachProp(GameEntity* entity) {
    if (!entity->GetAttachedProp(0)) return;
    // The matrix squared up here is the holder's own root, not the prop's, and it is done before
    // the slot is emptied. With no prop in slot 0 the function has already returned and the matrix
    // is left alone.
    if (RwFrame* frame = entity->GetRootFrame()) {
        RwMatrix* m = RwFrameGetMatrix(frame);
        RwMatrixOrthoNormalize(m, m);
        RwFrameUpdateObjects(frame);
    }
    entity->SetAttachedProp(nullptr, 0);
}

// Attaches the named entity as prop 0, or detaches when the name finds
// none; true when attached. An entity is never its own prop.
bool AttachNamedProp(GameEntity* entity, GodID name) {
    GameEntity* prop = name.IsNone() ? nullptr : NamedEntity(NamedAsset(name));
    // A name that leads back to the entity itself takes the same path as no name, so it also drops
    // a prop held before.
    if (prop == entity) prop = nullptr;
    if (!prop) {
        DetachProp(entity);
        return false;
    }
    entity->SetAttachedProp(prop, 0);
    return true;
}

void AttachToMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const EntityHandle handle = call.Word(0);
    call.Return();
    SoldierEntity* soldier = OwnerSoldier(owner);
    MountedWeaponEntity* weapon = WeaponOf(handle);
    if (!soldier || !weapon) return;
    // A soldier in a cover may take the weapon at once; without one he must be attached to a
    // vehicle, otherwise the call has no effect.
    if (!soldier->m_ai.m_currentCover) {
        GameEntity* ridden = EntityFromHandle(&soldier->m_attachEntity);
        if (!ridden || !ridden->AsVehicleEntity()) return;
    }
    // AttachToMountedWeapon takes only an on/off value, so the weapon must be stored on the
    // soldier before the call.
    soldier->SetMountedWeapon(weapon);
    soldier->AttachToMountedWeapon(1);
}

void DetachFromMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    if (SoldierEntity* soldier = OwnerSoldier(owner))
        soldier->AttachToMountedWeapon(0);
    else if (PlayerEntity* player = OwnerPlayer(owner))
        DetachPlayer(player);
}

void AreWeUsingAMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    int result = 0;
    if (SoldierEntity* soldier = OwnerSoldier(owner))
        result = soldier->m_onMountedWeapon ? 1 : 0;
    else if (PlayerEntity* player = OwnerPlayer(owner))
        result = player->m_state == PlayerEntity::eMountedWeapon ? 1 : 0;
    call.ReturnInt(result);
}

void IsPlayerUsingAMountedWeapon(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // Level global 0 is asked instead of the owner, so the answer is the same whichever object
    // calls.
    GameEntity* local = LevelGlobalGet(0);
    PlayerEntity* player = local ? local->AsPlayerEntity() : nullptr;
    call.ReturnInt(player && player->m_state == PlayerEntity::eMountedWeapon ? 1 : 0);
}

void SetMyMMGToFireEvenIfICantSeeTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int on = call.Int(0);
    call.Return();
    if (MountedWeaponEntity* weapon = OwnerSoldierWeapon(owner)) weapon->m_fireWithoutSight = on;
}

void SetMyMMGYawAndPitch(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const EntityHandle handle = call.Word(0);
    const float yaw = call.Float(1), pitch = call.Float(2);
    call.Return();
    // The angles go straight into the weapon without the clamping that TurnBy does, and a NaN
    // would pass through later clamps unchanged, so it is stopped here.
    if (!std::isfinite(yaw) || !std::isfinite(pitch)) return;
    GameEntity* user = EntityFromHandle(&handle);
    // The entity named in the call comes first; the caller stands in only when that handle finds
    // nothing.
    if (!user) user = NativeOwnerEntity(owner);
    MountedWeaponEntity* weapon = nullptr;
    if (SoldierEntity* soldier = user ? user->AsSoldierEntity() : nullptr)
        weapon = WeaponOf(soldier->m_mountedWeapon);
    else if (PlayerEntity* player = user ? user->AsPlayerEntity() : nullptr; player && player->m_onMountedWeapon)
        weapon = WeaponOf(player->m_mountedWeapon);
    if (!weapon) return;
    weapon->m_yaw = yaw;
    weapon->m_pitch = pitch;
}

// One body serves four natives: the length getter is a template argument, so each instance is an
// ordinary function with the handler signature. The result is 0 when the caller is no soldier or
// has no weapon.
template <float (MountedWeaponEntity::*Length)() const>
void LengthOf(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    MountedWeaponEntity* weapon = OwnerSoldierWeapon(owner);
    call.ReturnFloat(weapon ? (weapon->*Length)() : 0.0f);
}

void MountedWeaponReloaded(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const EntityHandle handle = call.Word(0);
    call.Return();
    // Bit 51 is bit 19 of the upper 32 bits of the flags, the half into which the weapon's Init
    // writes its kind word.
    MountedWeaponEntity* weapon = WeaponOf(handle);
    // The reload-pending bit (51) of the weapon's flags.
    if (weapon && (weapon->m_flags >> 51) & 1u) weapon->Reloaded();
}

void ResetNPCMountedWeaponAimMatrix(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    SoldierEntity* soldier = OwnerSoldier(owner);
    if (!soldier || !soldier->m_onMountedWeapon) return;
    if (MountedWeaponEntity* weapon = WeaponOf(soldier->m_mountedWeapon)) weapon->ResetAimMatrix();
}

void SnapToCover(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* entity = NativeOwnerEntity(owner);
    AIData* ai = entity ? entity->GetAIController() : nullptr;
    PathGraphNode* cover = ai ? ai->m_currentCover : nullptr;
    int result = 0;
    if (cover) {
        RwV3d at = cover->position;
        entity->SetPosition(&at);
        entity->SetRotation(cover->Orientation());
        SoldierEntity* soldier = entity->AsSoldierEntity();
        // The result tells of the attachment, not of the snap: a soldier moved to an ordinary
        // cover still gets 0. The weapon must already be assigned to him, since nothing here picks
        // one.
        if (cover->GetType() == ePathNodeMountedWeapon && soldier && WeaponOf(soldier->m_mountedWeapon))
            result = soldier->AttachToMountedWeapon(1);
    }
    call.ReturnInt(result);
}

void AttachProp(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID name = call.God(0);
    call.Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    if (!entity) return;
    entity->m_propAttachPoints[0] = AttachNamedProp(entity, name) ? kPropHoldBone : -1;
}

void AttachPropEx(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID name = call.God(0);
    const float value = call.Float(1);
    call.Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    if (!entity) return;
    // The value word keeps the float's whole part, saturated.
    const bool attached = AttachNamedProp(entity, name);
    // The word is -1 without a prop, else the value cut toward zero: 7.9 gives 7 and -3.5 gives
    // -3. The range tests come before the cast because casting a NaN or an outsized float to int
    // is undefined. As a float 2147483647 rounds up to 2147483648, so >= catches the first value
    // that doesn't fit.
    std::int32_t word = -1;
    if (attached) {
        if (std::isnan(value))
            word = 0;
        else if (value >= 2147483647.0f)
            word = 2147483647;
        else if (value <= -2147483648.0f)
            word = -2147483647 - 1;
        else
            word = static_cast<std::int32_t>(value);
    }
    entity->m_propValues[0] = word;
}

void DetachPropNative(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    if (!entity) return;
    DetachProp(entity);
    // Written even when no prop was attached, so the attach point reads -1 after each call that
    // finds an entity.
    entity->m_propAttachPoints[0] = -1;
}

}  // namespace

// The four length entries are instances of LengthOf, and detachProp takes DetachPropNative, which
// wraps the DetachProp helper shared with AttachNamedProp.
MountedWeaponNativeServices MountedWeaponNatives() {
    MountedWeaponNativeServices s;
    s.attachToMountedWeapon = AttachToMountedWeapon;
    s.detachFromMountedWeapon = DetachFromMountedWeapon;
    s.areWeUsingAMountedWeapon = AreWeUsingAMountedWeapon;
    s.isPlayerUsingAMountedWeapon = IsPlayerUsingAMountedWeapon;
    s.setMyMMGToFireEvenIfICantSeeTarget = SetMyMMGToFireEvenIfICantSeeTarget;
    s.setMyMMGYawAndPitch = SetMyMMGYawAndPitch;
    s.getMyMMGMinBurstLength = LengthOf<&MountedWeaponEntity::GetMinBurstLength>;
    s.getMyMMGMaxBurstLength = LengthOf<&MountedWeaponEntity::GetMaxBurstLength>;
    s.getMyMMGMinPauseLength = LengthOf<&MountedWeaponEntity::GetMinPauseLength>;
    s.getMyMMGMaxPauseLength = LengthOf<&MountedWeaponEntity::GetMaxPauseLength>;
    s.mountedWeaponReloaded = MountedWeaponReloaded;
    s.resetNPCMountedWeaponAimMatrix = ResetNPCMountedWeaponAimMatrix;
    s.snapToCover = SnapToCover;
    s.attachProp = AttachProp;
    s.attachPropEx = AttachPropEx;
    s.detachProp = DetachPropNative;
    return s;
}

#include "game/animation_object_wiring.h"

#include "actors/mounted/mounted_weapon_entity.h"
#include "actors/player/player_entity.h"
#include "levelobjects/level/level_shell.h"
#include "levelobjects/scenery/animated_bg_trigger.h"
#include "world/classes/animated_bg_entity.h"
#include "world/entity/entity_services.h"

namespace {

using CreateAttachedWeaponFn = GameEntity* (*)(Trigger*, GameEntity*);
using SendMessageListFn = void (*)(Trigger*, int, GameEntity*);
using WeaponUserFn = void (*)(GameEntity*, GameEntity*);

// File scope: the hooks these plain functions pass on to, taken once when the wiring is installed.
// What the other carriers (vehicles) and the other triggers' lists go to.
CreateAttachedWeaponFn g_otherCarriers = nullptr;
SendMessageListFn g_otherLists = nullptr;
WeaponUserFn g_take = nullptr;
WeaponUserFn g_leave = nullptr;

AnimatedBGTrigger* AsAnimatedTrigger(Trigger* trigger) {
    return trigger && trigger->GetTriggerType() == AnimatedBGTrigger::kType ? static_cast<AnimatedBGTrigger*>(trigger)
                                                                           : nullptr;
}

AttachedWeaponParams WeaponParamsOf(const AnimatedBGTrigger& t) {
    AttachedWeaponParams p;
    p.kind = t.m_mwKind;
    p.ammo = t.m_mwAmmo;
    p.pitchLimit = t.m_mwPitchLimit;
    p.yawLimit = t.m_mwYawLimit;
    p.reloadAmmo = t.m_mwReloadAmmo;
    p.turnRate = t.m_mwTurnRate;
    p.zoomTurnRate = t.m_mwZoomTurnRate;
    p.usableBy = t.m_mwFlags;
    p.showWeapon = t.m_mwShowWeapon;
    p.showMount = t.m_mwShowMount;
    p.showShield = t.m_mwShowShield;
    p.keepCrosshair = t.m_mwKeepCrosshair;
    p.scriptClass = t.m_mwScriptClass;
    return p;
}

GameEntity* CreateAttachedWeapon(Trigger* trigger, GameEntity* carrier) {
    if (AnimatedBGTrigger* t = AsAnimatedTrigger(trigger))
        return MountedWeaponEntity::CreateAttached(WeaponParamsOf(*t), trigger, eMountedOwnerAnimatedBG);
    return g_otherCarriers ? g_otherCarriers(trigger, carrier) : nullptr;
}

// The animated trigger keeps its collision list apart from the base
// trigger's table; it goes to the AI object of what collided.
void SendMessageList(Trigger* trigger, int list, GameEntity* entity) {
    AnimatedBGTrigger* t = AsAnimatedTrigger(trigger);
    if (t && list == AnimatedBGEntity::kCollisionMessageList) {
        Trigger::SendMessageList(t, t->CollisionMessages(), entity, entity ? entity->GetAIObject() : nullptr);
        return;
    }
    if (g_otherLists) g_otherLists(trigger, list, entity);
}

// The player on an animated object's gun: the carrier makes him its gunner
// (state 7, the gun's crosshair) and, when he leaves, takes the gun's use
// action away.
PlayerEntity* CarriedGunPlayer(GameEntity* weapon, GameEntity* user) {
    MountedWeaponEntity* w = weapon ? weapon->AsMountedWeaponEntity() : nullptr;
    if (!w || w->m_ownerKind != eMountedOwnerAnimatedBG) return nullptr;
    return user ? user->AsPlayerEntity() : nullptr;
}

void TakeWeapon(GameEntity* weapon, GameEntity* user) {
    if (g_take) g_take(weapon, user);
    PlayerEntity* player = CarriedGunPlayer(weapon, user);
    if (!player || weapon->AsMountedWeaponEntity()->User() != player) return;
    player->SetPlayerState(PlayerEntity::eMountedWeapon);
    GetLevelShell().SetCrosshairMode(2);
}

void LeaveWeapon(GameEntity* weapon, GameEntity* user) {
    PlayerEntity* player = CarriedGunPlayer(weapon, user);
    if (player) weapon->AsMountedWeaponEntity()->m_justLeft = 1;
    if (g_leave) g_leave(weapon, user);
    if (!player) return;
    player->SetPlayerState(PlayerEntity::eOnFoot);
    GetLevelShell().SetCrosshairMode(0);
    player->SetActionAvailable(4, 0);
}

}  // namespace

void InstallAnimationObjectWiring() {
    EntityServices entities = GetEntityServices();
    if (entities.createAttachedWeapon != CreateAttachedWeapon) g_otherCarriers = entities.createAttachedWeapon;
    if (entities.sendMessageList != SendMessageList) g_otherLists = entities.sendMessageList;
    if (entities.mountedWeaponTake != TakeWeapon) g_take = entities.mountedWeaponTake;
    if (entities.mountedWeaponLeave != LeaveWeapon) g_leave = entities.mountedWeaponLeave;
    entities.createAttachedWeapon = CreateAttachedWeapon;
    entities.sendMessageList = SendMessageList;
    entities.mountedWeaponTake = TakeWeapon;
    entities.mountedWeaponLeave = LeaveWeapon;
    SetEntityServices(entities);
}

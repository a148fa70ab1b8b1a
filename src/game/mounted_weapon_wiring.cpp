/*
 * Registers the mounted weapon classes, then gives the entity, renderer, AI and script layers the
 * functions through which they reach mounted weapons. Those layers hold plain GameEntity pointers,
 * so a weapon is narrowed by AsWeapon before it is used, and a wrong or null entity yields null,
 * false or a neutral value. The entity and AI tables are copied, changed and set back, which keeps
 * entries installed elsewhere, while the renderer table is edited in place.
 */
#include "game/mounted_weapon_wiring.h"

#include "actors/mounted/mounted_weapon_entity.h"
#include "actors/mounted/mounted_weapon_natives.h"
#include "actors/mounted/mounted_weapon_objects.h"
#include "actors/player/player_entity.h"
#include "actors/soldiers/soldier_entity.h"
#include "actors/vehicles/vehicle_mounted_weapon.h"
#include "levelobjects/spawning/vehicle_trigger.h"
#include "ai/services/ai_actor_services.h"
#include "render/renderer_hooks.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_services.h"

#include <cstdlib>

namespace {

MountedWeaponEntity* AsWeapon(GameEntity* e) { return e ? e->AsMountedWeaponEntity() : nullptr; }

// The carrier says which owner the weapon has: an animated background
// object (2) or a vehicle (1). A vehicle's trigger names its weapon's
// values; an animated background object's does not yet, so that weapon
// takes the default set.
GameEntity* CreateAttachedWeapon(Trigger* trigger, GameEntity* carrier) {
    // A null carrier also falls through to the animated background case. A vehicle whose trigger
    // is not a VehicleTrigger gets default values but still counts as vehicle-owned.
    if (carrier && carrier->AsVehicleEntity()) {
        auto* vehicleTrigger = dynamic_cast<VehicleTrigger*>(trigger);
        const AttachedWeaponParams params =
            vehicleTrigger ? VehicleMountedWeaponParams(*vehicleTrigger) : AttachedWeaponParams{};
        return MountedWeaponEntity::CreateAttached(params, trigger, eMountedOwnerVehicle);
    }
    return MountedWeaponEntity::CreateAttached(AttachedWeaponParams{}, trigger, eMountedOwnerAnimatedBG);
}

// Players and other users attach by different calls, so the user's class picks the path. A null
// user or an entity that is no mounted weapon changes nothing.
void Take(GameEntity* weapon, GameEntity* user) {
    MountedWeaponEntity* w = AsWeapon(weapon);
    if (!w || !user) return;
    if (PlayerEntity* player = user->AsPlayerEntity())
        w->AttachEntity(player);
    else
        w->AttachNPC(user);
}

void Leave(GameEntity* weapon, GameEntity* user) {
    MountedWeaponEntity* w = AsWeapon(weapon);
    if (!w) return;
    if (PlayerEntity* player = user ? user->AsPlayerEntity() : nullptr) {
        // Only the player now on the weapon may detach, so a late leave from another player cannot
        // throw the present user off.
        if (w->User() == player) w->DetachEntity(player);
    } else {
        // A null user also arrives here and is passed on as null.
        w->DetachNPC(user);
    }
}

}  // namespace

void InstallMountedWeaponWiring() {
    // A class without the room its host object needs would overrun the
    // instance block: that build must not run.
    if (!RegisterMountedWeaponClasses()) std::abort();

    EntityServices entities = GetEntityServices();
    entities.createAttachedWeapon = CreateAttachedWeapon;
    entities.mountedWeaponTake = Take;
    entities.mountedWeaponLeave = Leave;
    entities.mountedWeaponUser = [](GameEntity* weapon) -> GameEntity* {
        MountedWeaponEntity* w = AsWeapon(weapon);
        return w ? w->User() : nullptr;
    };
    SetEntityServices(entities);

    RendererHooks& r = GetRendererHooks();
    r.playerOnMountedGun = [](GameEntity* e) {
        PlayerEntity* p = e ? e->AsPlayerEntity() : nullptr;
        // Either sign is enough: the flag or the player's state.
        return p && (p->m_onMountedWeapon || p->m_state == PlayerEntity::eMountedWeapon);
    };
    r.playerMountedGun = [](GameEntity* e) -> GameEntity* {
        PlayerEntity* p = e ? e->AsPlayerEntity() : nullptr;
        // The player keeps a handle, not a pointer, so the weapon is looked up afresh on each
        // call.
        return p ? AsWeapon(EntityFromHandle(&p->m_mountedWeapon)) : nullptr;
    };
    r.mountedGunFieldOfView = [](GameEntity* gun, float* out) {
        MountedWeaponEntity* w = AsWeapon(gun);
        const MountedWeaponDef* def = w ? w->Def() : nullptr;
        // On false the caller's value is left untouched.
        if (!def) return false;
        *out = def->viewWindow;
        return true;
    };

    AIActorServices ai = GetAIActorServices();
    ai.mountedWeaponInArc = [](GameEntity* weapon, const RwV3d* point) {
        MountedWeaponEntity* w = AsWeapon(weapon);
        return w && point && w->IsPointInArc(*point, 0.0f, 0.0f) != 0;
    };
    ai.mountedWeaponAtNode = [](const PathGraphNode* node) -> GameEntity* {
        return MountedWeaponEntity::FindAtPathNode(node);
    };
    ai.mountedWeaponAvailableTo = [](GameEntity* weapon, GameEntity* user) {
        MountedWeaponEntity* w = AsWeapon(weapon);
        return w && w->IsAvailableTo(user) != 0;
    };
    ai.soldierRememberMountedWeapon = [](GameEntity* soldier, GameEntity* weapon) {
        if (SoldierEntity* s = soldier ? soldier->AsSoldierEntity() : nullptr) s->SetMountedWeapon(weapon);
    };
    ai.mountedWeaponCone = [](GameEntity* weapon) {
        MountedWeaponEntity* w = AsWeapon(weapon);
        // 1.0 is the cosine of a zero angle, the narrowest cone there is; a limit of 60 degrees
        // would read 0.5.
        return w ? w->m_cosYawLimit : 1.0f;
    };
    SetAIActorServices(ai);

    SetMountedWeaponNativeServices(MountedWeaponNatives());
}

/*
 * Routes calls from the player trigger, the script natives, the entity code, stream triggers and
 * the proximity system to the player entity. The trigger services are written in place through a
 * reference. The other four tables are copied, given their player slots and set back, so slots
 * filled by other wirings survive. Callbacks given an entity that is not a player do nothing or
 * return zero or null.
 */
#include "game/player_wiring.h"

#include "actors/player/player_entity.h"
#include "actors/player/weapons/player_weapon.h"
#include "actors/defs/player_weapon_defs.h"
#include "levelobjects/spawning/player_trigger.h"
#include "levelobjects/trigger/trigger_services.h"
#include "script/natives/services/native_services.h"
#include "world/entity/entity_services.h"
#include "world/proximity/proximity_trigger_services.h"

#include <algorithm>

namespace {

PlayerEntity* AsPlayer(GameEntity* entity) { return entity ? entity->AsPlayerEntity() : nullptr; }

}  // namespace

void InstallPlayerWiring() {
    PlayerTriggerServices& trigger = GetPlayerTriggerServices();
    // The new player is returned as a plain entity; the callbacks below narrow it back before
    // using it.
    trigger.createPlayer = [](PlayerTrigger* t) -> GameEntity* { return PlayerEntity::Create(t); };
    trigger.setupPlayer = [](GameEntity* e) {
        if (PlayerEntity* p = AsPlayer(e)) p->SetupFromTrigger();
    };
    trigger.applySettings = [](PlayerTrigger*, GameEntity* e) {
        if (PlayerEntity* p = AsPlayer(e)) p->ApplyTriggerSettings();
    };
    trigger.weaponBank = [](int type) {
        const PlayerWeaponDef* d = GetPlayerWeaponDef(type);
        // A type with no definition gives -1, which keeps it apart from bank 0.
        return d ? static_cast<int>(d->weaponBank) : -1;
    };
    trigger.weaponAsset = [](int type, GodID* asset) {
        const PlayerWeaponDef* d = GetPlayerWeaponDef(type);
        // On failure the caller's asset is left as it was, so it must check the result before
        // reading it.
        if (!d || !asset) return false;
        *asset = d->weaponAssetId;
        return true;
    };
    trigger.setWeaponBank = [](int type, int bank) {
        // Written into the weapon's definition, the same field weaponBank reads, so the change
        // holds for the type and not for one player.
        if (PlayerWeaponDef* d = GetPlayerWeaponDef(type)) d->weaponBank = bank;
    };
    trigger.startSplinePath = [](GameEntity* e, SplinePath* spline, const RwV3d* end) {
        if (PlayerEntity* p = AsPlayer(e)) p->StartSplinePath(spline, end);
    };

    ScriptNativeServices natives = GetScriptNativeServices();
    natives.lockPlayerMovement = [](GameEntity* e, int lock) {
        if (PlayerEntity* p = AsPlayer(e)) p->LockMovement(lock);
    };
    natives.setPlayerState = [](GameEntity* e, int state) {
        if (PlayerEntity* p = AsPlayer(e)) p->SetPlayerState(state);
    };
    SetScriptNativeServices(natives);

    EntityServices entity = GetEntityServices();
    entity.playerState = [](GameEntity* e) {
        PlayerEntity* p = AsPlayer(e);
        return p ? static_cast<int>(p->m_state) : 0;
    };
    entity.playerHeadRoom = [](GameEntity* e, float amount) {
        PlayerEntity* p = AsPlayer(e);
        // Head room grows only on foot and is capped at 20: 18 plus 5 gives 20, 12 plus 5 gives
        // 17. There is no lower limit here, so a negative amount lowers it freely.
        if (p && p->m_state == PlayerEntity::eOnFoot) p->m_headRoom = std::min(20.0f, p->m_headRoom + amount);
    };
    entity.playerTriggerHeight = [](GameEntity* e) {
        PlayerEntity* p = AsPlayer(e);
        // Tested in two steps, since a player may have no trigger; both cases end in a height of
        // 0.
        PlayerTrigger* t = p ? p->Trigger() : nullptr;
        return t ? t->m_eyeHeights[1] : 0.0f;
    };
    entity.playerRide = [](GameEntity* e, GameEntity* carrier, std::uint32_t, int, int) {
        PlayerEntity* p = AsPlayer(e);
        if (!p) return;
        // A carrier attaches the player whatever state it was in; the former state is not kept,
        // which is why letting go leads to on foot.
        if (carrier) {
            StoreEntityHandle(&p->m_vehicle, carrier);
            p->m_state = PlayerEntity::eAttached;
        } else if (p->m_state == PlayerEntity::eAttached) {
            // Reached only from the attached state. In any other state a null carrier changes
            // nothing, so a vehicle handle held for another reason is not wiped.
            p->m_vehicle = 0;
            p->m_state = PlayerEntity::eOnFoot;
        }
    };
    SetEntityServices(entity);

    // A stream trigger asks the player for a weapon's bank.
    TriggerServices triggers = GetTriggerServices();
    triggers.requestWeaponStream = [](GameEntity* e, int type) {
        // Unlike the script's stream request, this callback does not itself clear
        // m_weaponSetByScript.
        if (PlayerEntity* p = AsPlayer(e)) p->RequestWeaponStream(type);
    };
    SetTriggerServices(triggers);

    ProximityTriggerServices proximity = GetProximityTriggerServices();
    proximity.setConfinedArea = [](GameEntity* e, int value) {
        if (PlayerEntity* p = AsPlayer(e)) p->m_confinedArea = value;
    };
    SetProximityTriggerServices(proximity);
}

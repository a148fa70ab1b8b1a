/*
 * Connects three service tables to the player entity: combat reads the friendly-aim setting, the
 * script natives drive weapons and the buddy, and the AI asks what the player aims at. The
 * callbacks that act on a player take a plain entity and narrow it first, so a call on anything
 * else does nothing or gives an empty answer.
 */
#include "game/player_weapons_wiring.h"

#include "actors/player/player_entity.h"
#include "actors/player/weapons/player_weapon_handling.h"
#include "ai/services/ai_actor_services.h"
#include "core/settings_record.h"
#include "levelobjects/level/level_shell.h"
#include "script/natives/services/player_weapon_native_services.h"
#include "world/entity/entity_handle.h"

namespace {

// Null in gives null out, so callers need only the one test on the result.
PlayerEntity* AsPlayer(GameEntity* entity) { return entity ? entity->AsPlayerEntity() : nullptr; }

}  // namespace

void InstallPlayerWeaponsWiring() {
    PlayerCombatServices& combat = GetPlayerCombatServices();
    // The profile's friendly-aim option, as the session copies it.
    combat.friendlyAimOption = [] {
        // Looked up on each call, so the option follows the record; with no record it reads 0.
        const SettingsRecord* settings = GetSettingsRecord();
        return settings ? static_cast<int>(settings->friendlyFireBlock) : 0;
    };
    // Whether a network game runs: the session wiring's (mpgame).

    PlayerWeaponNativeServices natives;
    natives.setWeaponEnabled = [](GameEntity* e, int on, int crosshair) {
        if (PlayerEntity* p = AsPlayer(e)) p->SetWeaponEnabled(on, crosshair);
    };
    natives.showCrosshair = [](GameEntity* e, int on) {
        if (PlayerEntity* p = AsPlayer(e)) p->ShowCrosshair(on);
    };
    natives.isWeaponStreamed = [](GameEntity* e, int type) {
        PlayerEntity* p = AsPlayer(e);
        return p && p->IsWeaponStreamed(type);
    };
    natives.requestWeaponStream = [](GameEntity* e, int type) {
        if (PlayerEntity* p = AsPlayer(e)) {
            p->RequestWeaponStream(type);
            // The later call wins: setWeapon followed by this request leaves the mark at 0, the
            // reverse order leaves it at 1.
            p->m_weaponSetByScript = 0;
        }
    };
    natives.setWeapon = [](GameEntity* e, int type, int select, int otherSlot) {
        if (PlayerEntity* p = AsPlayer(e)) {
            p->SetWeapon(type, select, otherSlot);
            p->m_weaponSetByScript = 1;
        }
    };
    natives.setBuddy = [](GameEntity* e, GameEntity* buddy) {
        if (PlayerEntity* p = AsPlayer(e)) StoreEntityHandle(&p->m_buddy, buddy);
    };
    // These two go to the level shell, so they need no player entity.
    natives.showBuddyHealth = [](bool on, GameEntity* buddy) { GetLevelShell().ShowBuddyHealth(on, buddy); };
    natives.setBuddyHealthType = [](int kind) { GetLevelShell().SetBuddyHealthType(kind); };
    SetPlayerWeaponNativeServices(natives);

    // The squad learns what the player aims at.
    AIActorServices actors = GetAIActorServices();
    actors.playerTarget = [](GameEntity* e) -> GameEntity* {
        PlayerEntity* p = AsPlayer(e);
        // The handle is resolved at the moment of asking, so no entity pointer is kept between
        // calls.
        return p ? EntityFromHandle(&p->m_aimTarget) : nullptr;
    };
    // The table was edited as a local copy; this call puts it in force with its other slots as
    // they were.
    SetAIActorServices(actors);
}

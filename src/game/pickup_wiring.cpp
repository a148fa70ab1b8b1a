/*
 * Installs the functions by which triggers, spawn requests and the script's inventory native make
 * or hand out pickups.
 */
#include "game/pickup_wiring.h"

#include "actors/pickups/pickup_entity.h"
#include "actors/pickups/pickup_spawn_services.h"
#include "actors/player/player_entity.h"
#include "levelobjects/spawning/pickup_trigger.h"
#include "script/natives/player/script_inventory_natives.h"

void InstallPickupWiring() {
    PickupTriggerServices triggers;
    triggers.createPickup = [](PickupTrigger* t) -> GameEntity* { return PickupEntity::CreateFromTrigger(t); };
    SetPickupTriggerServices(triggers);

    PickupSpawnServices spawn;
    spawn.spawn = [](int type, int count, const RwMatrix* matrix, float height) {
        // Without a matrix there is no place to put the pickup, so nothing is spawned.
        if (matrix) PickupEntity::Spawn(type, count, *matrix, 0, nullptr, height);
    };
    SetPickupSpawnServices(spawn);

    InventoryNativeServices inventory;
    inventory.giveItem = [](GameEntity* entity, int slot, int count) {
        PlayerEntity* player = entity ? entity->AsPlayerEntity() : nullptr;
        if (!player) return;
        // The item is added before its slot is made current, so the selection finds it there. An
        // entity that is not a player gets nothing.
        player->m_inventory.AddItem(slot, count);
        player->m_inventory.SetCurrentItem(slot);
    };
    SetInventoryNativeServices(inventory);
}

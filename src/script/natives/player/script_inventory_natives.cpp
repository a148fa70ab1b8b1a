/*
 * Turns a script's item type into an inventory slot and hands the gift to the game's hook. The
 * hook table is copied in by the setter, so later changes to the caller's struct have no effect
 * here.
 */
#include "script/natives/player/script_inventory_natives.h"

#include "world/entity/level_globals.h"

namespace {
// A hook table the game installs once at start-up.
InventoryNativeServices g_services;
}  // namespace

void SetInventoryNativeServices(const InventoryNativeServices& services) { g_services = services; }
const InventoryNativeServices& GetInventoryNativeServices() { return g_services; }

int InventorySlotOfItemType(int itemType) {
    switch (itemType) {
        case 19: return 10; case 20: return 8; case 21: return 2; case 22: return 9;
        case 31: return 5; case 33: return 7; case 34: return 11; case 38: return 12;
        default: return -1;
    }
}

void NativeGivePlayerInventoryItem(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int itemType = call.Int(0);
    const int count = call.Int(1);
    call.Return();
    const int slot = InventorySlotOfItemType(itemType);
    GameEntity* player = LevelGlobalGet(0);
    // Slot -1 must stop here, before it reaches the hook as an index; the count is passed on as
    // given.
    if (slot < 0 || !player || !g_services.giveItem) return;
    g_services.giveItem(player, slot, count);
}

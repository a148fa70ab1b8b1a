#pragma once
// The inventory native: the script gives the local player items of a
// thrown weapon type. The player is above this area; the game installs the
// hook that reaches its inventory.

#include "script/natives/core/script_natives.h"

class GameEntity;

struct InventoryNativeServices {
    // Adds count items to the player's inventory slot and selects it.
    void (*giveItem)(GameEntity* player, int slot, int count) = nullptr;
};

void SetInventoryNativeServices(const InventoryNativeServices& services);
const InventoryNativeServices& GetInventoryNativeServices();

// The inventory slot of a thrown weapon type (19 -> 10, 20 -> 8, 21 -> 2,
// 22 -> 9, 31 -> 5, 33 -> 7, 34 -> 11, 38 -> 12); -1 for any other.
int InventorySlotOfItemType(int itemType);

// GivePlayerInventoryItem(item type, count): an item type without a slot,
// or no local player, changes nothing.
void NativeGivePlayerInventoryItem(ObjectHandle owner, const ScriptNativeRecord* record);

#pragma once
// What triggers ask of the areas that hold the entities they react to: the
// driver of a vehicle (a player-driven vehicle posts no AI lists) and the
// player's weapon streaming. The
// areas install them at start-up; one left out answers none.

class GameEntity;

struct TriggerServices {
    GameEntity* (*vehicleDriver)(GameEntity* vehicle) = nullptr;
    // The player streams in the bank of a weapon type.
    void (*requestWeaponStream)(GameEntity* player, int weaponType) = nullptr;
};

void SetTriggerServices(const TriggerServices& services);
const TriggerServices& GetTriggerServices();

// Gives the world and the script run-time what they ask of triggers (the
// references' list upkeep, a trigger's flags, type and slot, its filter
// list and AI object, the trigger of a slot).
void InstallTriggerServices();

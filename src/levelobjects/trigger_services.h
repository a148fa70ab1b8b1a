#pragma once
// What triggers ask of the areas that hold the entities they react to: the
// driver of a vehicle (a player-driven vehicle posts no AI lists). The
// areas install them at start-up; one left out answers none.

class GameEntity;

struct TriggerServices {
    GameEntity* (*vehicleDriver)(GameEntity* vehicle) = nullptr;
};

void SetTriggerServices(const TriggerServices& services);
const TriggerServices& GetTriggerServices();

// Gives the world and the script run-time what they ask of triggers (the
// references' list upkeep, a trigger's flags, type and slot, its filter
// list and AI object, the trigger of a slot).
void InstallTriggerServices();

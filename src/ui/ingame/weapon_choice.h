#pragma once
// The four weapon classes a player respawns with, the grenades each brings
// and the hint the weapon selection shows for a side and class.

#include <string>

#include "ui/ui_option_list.h"

constexpr int kWeaponClasses = 4;

// 0 gives 2, 1 gives 3, any other class none.
int WeaponGrenades(int weaponClass);
// Keys 0..3: "Machine Gun", "Rifle", "Sniper Rifle", "Heavy MG".
void AddWeaponClassOptions(cUiOptionList<int>& list);
// The weapon's description for the side, two newlines, "Grenades: %1".
std::string WeaponHintText(int team, int weaponClass);

/*
 * Supplies the weapon selection with its labels, grenade counts and hint text.
 */
#include "ui/ingame/weapon_choice.h"

#include "core/loc_text.h"
#include "ui/online/net_settings.h"

int WeaponGrenades(int weaponClass) { return weaponClass == 0 ? 2 : weaponClass == 1 ? 3 : 0; }

void AddWeaponClassOptions(cUiOptionList<int>& list) {
    static const char* const kLabels[kWeaponClasses] = {"Machine Gun", "Rifle", "Sniper Rifle", "Heavy MG"};
    // The key is the label's index, so the label order must match the class numbers.
    for (int i = 0; i < kWeaponClasses; ++i) list.add(i, LocText(kLabels[i]));
}

std::string WeaponHintText(int team, int weaponClass) {
    return GetWeaponInfoKey(team, weaponClass) + "\n\n" +
           LocTextFormat1("Grenades: %1", std::to_string(WeaponGrenades(weaponClass)).c_str());
}

/*
 * Provides empty init and level hooks; calling them changes no state.
 */
#include "actors/player_weapon_defs.h"

void PlayerWeaponDefsInit() {}
void PlayerWeaponDefsLevelStart() {}
void PlayerWeaponDefsLevelEnd() {}

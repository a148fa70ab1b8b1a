/*
 * Three set-up and level hooks with empty bodies; calling them changes nothing.
 */
#include "actors/npc_weapon_defs.h"

void NPCWeaponDefsInit() {}
void NPCWeaponDefsLevelStart() {}
void NPCWeaponDefsLevelEnd() {}

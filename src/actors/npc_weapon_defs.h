#pragma once
// The 128 NPC weapon definitions. (Placeholder until the player, weapons and vehicles are built.)

// Clears every definition.
void NPCWeaponDefsInit();
void NPCWeaponDefsLevelStart();
void NPCWeaponDefsLevelEnd();

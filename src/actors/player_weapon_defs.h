#pragma once
// The 39 player weapon type records. (Placeholder until the player, weapons and vehicles are built.)

// Resets the records and the weapon globals.
void PlayerWeaponDefsInit();
void PlayerWeaponDefsLevelStart();
void PlayerWeaponDefsLevelEnd();

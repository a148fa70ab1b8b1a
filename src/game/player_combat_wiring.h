#pragma once
// The player's hits, camera and view as the game wires them: each player
// gets its camera entity, the frame renderer draws the player's view
// weapon at its fields of view, and the script's player, camera and HUD
// natives reach the player, its camera and the HUD.

void InstallPlayerCombatWiring();

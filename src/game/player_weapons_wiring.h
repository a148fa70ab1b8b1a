#pragma once
// The player's weapon handling and aiming as the game wires them: the
// session's words, the weapon and buddy natives, and the crosshair target
// the AI reads.

void InstallPlayerWeaponsWiring();

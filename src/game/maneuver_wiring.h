#pragma once
// The squad maneuvers as the game wires them: the player's context actions
// and the HUD's action icon for the door breach, the soldiers' grenade
// flag, and the fire-and-movement natives.

void InstallManeuverWiring();

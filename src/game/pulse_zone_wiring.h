#pragma once
// The pulse zones: a barrage's blast shocks the local player and a
// lethal-ground zone marks the players inside it (both the player's, in
// the actors), and the script's pulse-zone natives reach the zones through
// their triggers.

void InstallPulseZoneWiring();

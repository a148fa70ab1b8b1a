#pragma once
// The mounted weapons: their level objects join the class registry; the
// world's carriers make and man them, the player takes and leaves them,
// the renderer draws the one the player mans and takes its field of view,
// the AI asks their arcs, cover nodes and cones, and the script's
// mounted-weapon and prop natives reach them.

void InstallMountedWeaponWiring();

#pragma once
// The multiplayer program's in-game pages: their maker (so the HUD makes
// the page stack in every level), the pause request and the shell's
// no-controller notice they reach, and the load sequence's refresh of the
// overlay pages. Called once by mpgame's network wirings.

void InstallIngamePageWiring();
// The load sequence's step once the level has loaded: the overlays made
// anew for its game type and this console's role.
void IngamePagesLevelLoaded();

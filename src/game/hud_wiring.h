#pragma once
// What draws over the 3-D frame reaches the renderer: the display manager
// (the HUD and the console); the script's console messages reach the
// console; the level's shell configuration objects reach the HUD and the
// display manager's settings. Called once by InstallGameHooks.

void InstallHudWiring();

#pragma once
// What draws over the 3-D frame reaches the renderer: the display manager
// (console now; the HUD as it is built), and the script's console messages
// reach the console. Called once by InstallGameHooks.

void InstallHudWiring();

#pragma once
// The proximity triggers. (Placeholder until the world is built.)

void ProximityInit();
void ProximityRestart();
void ProximityShutdown();
// Activates every trigger of the level once its objects exist.
void ProximityActivateAll();

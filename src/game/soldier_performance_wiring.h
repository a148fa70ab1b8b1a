#pragma once
// The performance and scene natives' reach into the characters and the
// AI: a soldier's weapon hold class and hit/death follow-up, the AI
// controller's goal and turn state, and the path graph's alarm cranks.

void InstallSoldierPerformanceWiring();

#pragma once
// The weapon definition classes, and the projectiles' seams: the cheat-flags word and the network game's
// friendly-fire switch they read, and their tracer pass in the frame.

void InstallProjectileWiring();

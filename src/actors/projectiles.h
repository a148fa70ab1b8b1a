#pragma once
// Projectiles of the nine kinds. (Placeholder until the player, weapons and vehicles are built.)

// Creates the nine projectile pools.
void ProjectilesInit();
void ProjectilesLevelStart();
void ProjectilesLevelEnd();
void ProjectilesUpdate(float frameTime);

#pragma once
// The projectile manager's module hooks (actors/projectile_manager.h).

struct RwCamera;

// Creates the nine projectile pools.
void ProjectilesInit();
// Releases every live projectile.
void ProjectilesLevelStart();
// Releases everything and destroys the pools.
void ProjectilesLevelEnd();
void ProjectilesUpdate(float frameTime);
// The tracers of kinds 0 and 7.
void ProjectilesRender(RwCamera* camera);

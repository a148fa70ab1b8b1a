/*
 * Plain forwarding functions that let the outside drive the projectile manager's life cycle, frame
 * step and rendering without including its class.
 */
#include "actors/projectiles/projectiles.h"

#include "actors/projectiles/projectile_manager.h"

void ProjectilesInit() { ProjectileManager::Init(); }
void ProjectilesLevelStart() { ProjectileManager::LevelStart(); }
void ProjectilesLevelEnd() { ProjectileManager::LevelEnd(); }
void ProjectilesUpdate(float frameTime) { ProjectileManager::Update(frameTime); }
void ProjectilesRender(RwCamera* camera) { ProjectileManager::Render(camera); }

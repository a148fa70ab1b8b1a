/*
 * Gives the module's four hooks empty bodies, so calling them changes nothing.
 */
#include "actors/projectiles.h"

void ProjectilesInit() {}
void ProjectilesLevelStart() {}
void ProjectilesLevelEnd() {}
void ProjectilesUpdate(float frameTime) {}

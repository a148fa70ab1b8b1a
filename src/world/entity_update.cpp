/*
 * Returns at once, so calling it each frame changes no entity.
 */
#include "world/entity_update.h"

void UpdateEntities() {}

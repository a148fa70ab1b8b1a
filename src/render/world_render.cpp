#include "render/world_render.h"

void WorldRenderInit() {}
void WorldRenderLevelStart() {}
void WorldRenderLevelEnd() {}
void WorldRenderUpdate() {}

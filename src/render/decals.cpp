#include "render/decals.h"

void DecalsInit() {}
void DecalsLevelStart() {}
void DecalsLevelEnd() {}
void DecalsUpdate() {}

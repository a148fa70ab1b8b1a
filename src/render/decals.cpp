#include "render/decals.h"

void DecalsInit() {}
void DecalsLevelStart() {}
void DecalsLevelEnd() {}
void DecalsUpdate() {}

#include "platform/rw/rw_matrix.h"
#include "render/particles.h"

#include <cstdio>

void AddDecal(const RwMatrix* matrix, int decal, int) {
    if (decal < 0 || !matrix) return;
    char text[96];
    std::snprintf(text, sizeof text, "decal %d at %.2f,%.2f,%.2f", decal, matrix->pos.x, matrix->pos.y, matrix->pos.z);
    EffectRequestLogAdd(text);
}

#include "render/particle_surface_events.h"

void ParticleSurfaceEventsInit() {}
void ParticleSurfaceEventsFree() {}

#include "platform/rw/rw_matrix.h"
#include "render/particles.h"

#include <cstdio>

void SpawnSurfaceImpact(int row, int surface, const RwMatrix* matrix, int) {
    if (!matrix) return;
    char text[96];
    std::snprintf(text, sizeof text, "impact %d:%d at %.2f,%.2f,%.2f", row, surface, matrix->pos.x, matrix->pos.y,
                  matrix->pos.z);
    EffectRequestLogAdd(text);
}

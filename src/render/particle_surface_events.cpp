#include "render/particle_surface_events.h"

void ParticleSurfaceEventsInit() {}
void ParticleSurfaceEventsFree() {}

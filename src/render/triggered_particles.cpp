#include "render/triggered_particles.h"

void TriggeredParticlesInit() {}
void TriggeredParticlesLevelStart() {}
void TriggeredParticlesLevelEnd() {}
void UpdateTriggeredParticles(float frameTime) {}

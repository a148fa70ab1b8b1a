#pragma once
// The four surface-impact rows of the particle effects. (Placeholder until the effects are built.)

// Clears the four rows.
void ParticleSurfaceEventsInit();
// Frees the four rows.
void ParticleSurfaceEventsFree();

#pragma once
// The four surface-impact rows of the particle effects. (Placeholder until the effects are built.)

// Clears the four rows.
void ParticleSurfaceEventsInit();
// Frees the four rows.
void ParticleSurfaceEventsFree();

struct RwMatrix;
// Recording stand-in until the effects are built: "impact ROW:SURFACE at
// X,Y,Z" in the effect request log (render/particles.h).
void SpawnSurfaceImpact(int row, int surface, const RwMatrix* matrix, int option);

#pragma once
// The four surface-impact rows of the particle effects: per kind of impact
// (0 bullet, 1 tank shell, 2 artillery shell, 3 anti-tank), the table of
// the game object database mapping a surface key to a list of particle
// definition ids. A row fills when its table arrives.

#include <cstdint>

struct ParticleEventRow;
struct RwMatrix;

constexpr int kParticleImpactRows = 4;

// Clears the four rows.
void ParticleSurfaceEventsInit();
// Level preload: the four tables requested by name, each pointed at its
// row, so that arriving they fill it.
void ParticleSurfaceEventsBind();
// Frees the four rows.
void ParticleSurfaceEventsFree();

// The effects of the surface for the row: 1 when the row has the key
// (first entry of it), even when its list is not loaded yet (nothing is
// spawned then) or every spawn fails; else 0, as for a row outside 0..3.
// Row 0 spawns counted systems; every row jitters; priority may take the
// reserve. The request is also noted in the effect request log ("impact
// ROW:SURFACE at X,Y,Z", render/particles.h).
int SpawnSurfaceImpact(int row, int surface, const RwMatrix* matrix, int priority);

// A row's entries, for checks.
int ParticleImpactRowCount(int row);

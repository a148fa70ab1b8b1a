#pragma once
// Decals on the world: the last 64 marks of bullet and shell impacts in a
// ring, drawn as one particle tank, each mark a quad cut from the 4 x 4
// atlas texture "decals" of the particle texture dictionary (32-pixel
// cells). A mark is written into the tank on the two updates after it was
// added, and left alone after that.

struct RpAtomic;
struct RwMatrix;

constexpr int kDecals = 64;

// Creates the tank (64 decals) and its frame; without a tank the module
// does nothing.
void DecalsInit();
// Forgets every mark and the texture: new marks wait for it to be bound again.
void DecalsLevelStart();
void DecalsLevelEnd();
// Binds "decals" once the dictionary is there, and writes the new marks.
void DecalsUpdate();
// The tank in the effects pass.
void DecalsRender();

// A mark at the impact matrix, whose at-axis looks out of the surface (the
// mark's up-axis: moved by it, turned about it at random, lying across it)
// from the atlas cell; nothing while no decal texture is bound. The
// request is also noted in the effect request log ("decal CELL at X,Y,Z",
// render/particles.h); a negative cell does nothing.
void AddDecal(const RwMatrix* matrix, int cell, int option);

// For checks.
RpAtomic* DecalTank();
int DecalCount();
int DecalHead();
// The atlas origin of decal i and its state (0 new, 1 written once, 2 settled).
void DecalAtlasOrigin(int i, float* u, float* v);
int DecalState(int i);
const RwMatrix* DecalMatrix(int i);

#pragma once
// Decals on the world. (Placeholder until the effects are built.)

// Creates the decal tank (64 decals) and its frame.
void DecalsInit();
void DecalsLevelStart();
void DecalsLevelEnd();
void DecalsUpdate();

struct RwMatrix;
// Recording stand-in until the decals are built: "decal D at X,Y,Z" in the
// effect request log (render/particles.h); a negative id does nothing.
void AddDecal(const RwMatrix* matrix, int decal, int option);

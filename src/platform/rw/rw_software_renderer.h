#pragma once
// The software renderer behind every drawing call: triangles with
// interpolated colour, optional nearest-sample texturing, z test and write
// against the camera's z raster, and blending by the render states, into the
// current camera's raster. Triangles that reach behind the near plane are
// dropped rather than clipped.

#include "platform/rw/rw_types.h"

struct RpAtomic;
struct RpWorldSector;
struct RwCamera;
struct RwRaster;

// A vertex on screen: pixel position, camera depth, texture coordinates and
// colour channels 0..255.
struct RwSoftwareVertex {
    RwReal x;
    RwReal y;
    RwReal z;
    RwReal u;
    RwReal v;
    RwReal r;
    RwReal g;
    RwReal b;
    RwReal a;
};

// World point to screen through the camera; false behind the near plane.
bool RwSoftwareProject(RwCamera* camera, const RwV3d* world, RwSoftwareVertex* out);
void RwSoftwareDrawTriangle(RwCamera* camera, const RwSoftwareVertex& a, const RwSoftwareVertex& b,
                            const RwSoftwareVertex& c, const RwRaster* texture);

void RwSoftwareRenderAtomic(RpAtomic* atomic);
void RwSoftwareRenderWorldSector(RpWorldSector* sector);

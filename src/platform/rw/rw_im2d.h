#pragma once
// Immediate-mode 2D drawing: screen-space vertices (64 bytes each, as the
// game's buffers count them) drawn into the current camera's raster with the
// texture raster and blend of the render states.

#include "platform/rw/rw_types.h"

enum RwPrimitiveType : RwInt32 {
    rwPRIMTYPENAPRIMTYPE = 0,
    rwPRIMTYPELINELIST = 1,
    rwPRIMTYPEPOLYLINE = 2,
    rwPRIMTYPETRILIST = 3,
    rwPRIMTYPETRISTRIP = 4,
    rwPRIMTYPETRIFAN = 5,
    rwPRIMTYPEPOINTLIST = 6,
};

using RwImVertexIndex = RwUInt16;

struct RwIm2DVertex {
    RwReal x;
    RwReal y;
    RwReal z;
    RwReal recipZ;
    RwReal u;
    RwReal v;
    RwReal pad0;
    RwReal pad1;
    RwReal r;  // colour channels 0..255
    RwReal g;
    RwReal b;
    RwReal a;
    RwReal pad2[4];
};
static_assert(sizeof(RwIm2DVertex) == 64, "2D immediate vertices are 64 bytes");

inline void RwIm2DVertexSetScreenX(RwIm2DVertex* v, RwReal x) { v->x = x; }
inline void RwIm2DVertexSetScreenY(RwIm2DVertex* v, RwReal y) { v->y = y; }
inline void RwIm2DVertexSetScreenZ(RwIm2DVertex* v, RwReal z) { v->z = z; }
inline void RwIm2DVertexSetRecipCameraZ(RwIm2DVertex* v, RwReal recipZ) { v->recipZ = recipZ; }
inline void RwIm2DVertexSetU(RwIm2DVertex* v, RwReal u, RwReal) { v->u = u; }
inline void RwIm2DVertexSetV(RwIm2DVertex* v, RwReal t, RwReal) { v->v = t; }
inline void RwIm2DVertexSetIntRGBA(RwIm2DVertex* v, RwInt32 r, RwInt32 g, RwInt32 b, RwInt32 a) {
    v->r = static_cast<RwReal>(r);
    v->g = static_cast<RwReal>(g);
    v->b = static_cast<RwReal>(b);
    v->a = static_cast<RwReal>(a);
}
inline void RwIm2DVertexSetRealRGBA(RwIm2DVertex* v, RwReal r, RwReal g, RwReal b, RwReal a) {
    v->r = r;
    v->g = g;
    v->b = b;
    v->a = a;
}

RwReal RwIm2DGetNearScreenZ();
RwReal RwIm2DGetFarScreenZ();

// Triangle lists, strips and fans are drawn; lines and points are recorded only.
bool RwIm2DRenderPrimitive(RwPrimitiveType type, RwIm2DVertex* vertices, RwInt32 numVertices);
bool RwIm2DRenderIndexedPrimitive(RwPrimitiveType type, RwIm2DVertex* vertices, RwInt32 numVertices,
                                  const RwImVertexIndex* indices, RwInt32 numIndices);

struct RwRaster;

// For benchmarks and tools that replay a frame's 2D drawing: every
// non-indexed primitive drawn is also handed to the capture, with the
// texture raster it draws with. Off while the capture is null.
using RwIm2DCapture = void (*)(void* context, RwPrimitiveType type, const RwIm2DVertex* vertices,
                               RwInt32 numVertices, const RwRaster* texture);
void RwIm2DSetCapture(RwIm2DCapture capture, void* context);

#pragma once
// Immediate-mode 3D drawing: object-space vertices transformed by an optional
// matrix through the current camera. A transform opens a batch that render
// calls draw from and RwIm3DEnd closes; the caller's vertices are used in
// place.

#include "platform/rw/rw_im2d.h"
#include "platform/rw/rw_matrix.h"

enum RwIm3DTransformFlags : RwUInt32 {
    rwIM3D_VERTEXUV = 0x01,
    rwIM3D_ALLOPAQUE = 0x02,
    rwIM3D_NOCLIP = 0x04,
    rwIM3D_VERTEXXYZ = 0x08,
    rwIM3D_VERTEXRGBA = 0x10,
};

struct RwIm3DVertex {
    RwV3d objVertex;
    RwV3d objNormal;
    RwRGBA color;
    RwReal u;
    RwReal v;
};

inline void RwIm3DVertexSetPos(RwIm3DVertex* vert, RwReal x, RwReal y, RwReal z) { vert->objVertex = RwV3d{x, y, z}; }
inline void RwIm3DVertexSetRGBA(RwIm3DVertex* vert, RwUInt8 r, RwUInt8 g, RwUInt8 b, RwUInt8 a) {
    vert->color = RwRGBA{r, g, b, a};
}
inline void RwIm3DVertexSetU(RwIm3DVertex* vert, RwReal u) { vert->u = u; }
inline void RwIm3DVertexSetV(RwIm3DVertex* vert, RwReal v) { vert->v = v; }

constexpr RwUInt32 rwIM3DMAXVERTICES = 65536;

// Null without a current camera, with too many vertices, or while a batch is open.
void* RwIm3DTransform(RwIm3DVertex* vertices, RwUInt32 numVertices, const RwMatrix* ltm, RwUInt32 flags);
bool RwIm3DEnd();
bool RwIm3DRenderPrimitive(RwPrimitiveType type);
bool RwIm3DRenderIndexedPrimitive(RwPrimitiveType type, const RwImVertexIndex* indices, RwInt32 numIndices);

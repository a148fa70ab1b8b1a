#pragma once
// Geometry: vertices, triangles of 16-bit vertex indices and a material
// index, optional normals, colours and texture coordinates, a material list
// and a model-space bounding sphere. Triangles are grouped per material into
// meshes. Geometries are shared by atomics through reference counts.

#include "platform/rw/rp_material.h"
#include "platform/rw/rp_material_list.h"
#include "platform/rw/rw_object.h"
#include "platform/rw/rw_plugin_registry.h"

struct RwStream;

enum RpGeometryFlag : RwUInt32 {
    rpGEOMETRYTRISTRIP = 0x01,
    rpGEOMETRYPOSITIONS = 0x02,
    rpGEOMETRYTEXTURED = 0x04,
    rpGEOMETRYPRELIT = 0x08,
    rpGEOMETRYNORMALS = 0x10,
    rpGEOMETRYLIGHT = 0x20,
    rpGEOMETRYMODULATEMATERIALCOLOR = 0x40,
};

struct RpTriangle {
    RwUInt16 vertIndex[3];
    RwUInt16 matIndex;
};
static_assert(sizeof(RpTriangle) == 8, "triangles are 8-byte records");

struct RpMesh {
    RwUInt16* indices;  // three per triangle
    RwUInt32 numIndices;
    RpMaterial* material;
};

struct RpMeshHeader {
    RwUInt32 numMeshes;
    RwUInt32 totalIndicesInMesh;
    RpMesh* meshes;
};

struct RpGeometry {
    RwObject object;
    RwUInt32 flags;
    RwInt32 refCount;
    RwInt32 numTriangles;
    RwInt32 numVertices;
    RpTriangle* triangles;
    RwV3d* vertices;
    RwV3d* normals;         // null without rpGEOMETRYNORMALS
    RwRGBA* preLitLum;      // null without rpGEOMETRYPRELIT
    RwTexCoords* texCoords; // null without rpGEOMETRYTEXTURED
    RpMaterialList matList;
    RwSphere boundingSphere;
    RpMeshHeader* mesh;
};

using RpGeometryCallBack = RpGeometry* (*)(RpGeometry* geometry, void* data);
using RpMeshCallBack = RpMesh* (*)(RpMesh* mesh, RpMeshHeader* header, void* data);

constexpr RwInt32 rpGEOMETRYMAXVERTICES = 0x10000;

RpGeometry* RpGeometryCreate(RwInt32 numVertices, RwInt32 numTriangles, RwUInt32 format);
// Drops one reference; the last one destroys the geometry.
bool RpGeometryDestroy(RpGeometry* geometry);
RpGeometry* RpGeometryAddRef(RpGeometry* geometry);

// Recomputes the bounding sphere and the meshes after the arrays changed.
// Refused (null) when a triangle names a vertex or material that is not there.
RpGeometry* RpGeometryUnlock(RpGeometry* geometry);

inline RpTriangle* RpGeometryGetTriangles(const RpGeometry* g) { return g->triangles; }
inline RwV3d* RpGeometryGetVertices(const RpGeometry* g) { return g->vertices; }
inline RwInt32 RpGeometryGetNumTriangles(const RpGeometry* g) { return g->numTriangles; }
inline RwInt32 RpGeometryGetNumVertices(const RpGeometry* g) { return g->numVertices; }
inline RwUInt32 RpGeometryGetFlags(const RpGeometry* g) { return g->flags; }
inline const RwSphere* RpGeometryGetBoundingSphere(const RpGeometry* g) { return &g->boundingSphere; }
inline RwInt32 RpGeometryGetNumMaterials(const RpGeometry* g) { return g->matList.numMaterials; }
RpMaterial* RpGeometryGetMaterial(const RpGeometry* geometry, RwInt32 index);
RwInt32 RpGeometryAddMaterial(RpGeometry* geometry, RpMaterial* material);
RpGeometry* RpGeometryForAllMaterials(RpGeometry* geometry, RpMaterialCallBack callBack, void* data);

inline RpMeshHeader* RpGeometryGetMeshHeader(const RpGeometry* g) { return g->mesh; }
RpGeometry* RpGeometryForAllMeshes(RpGeometry* geometry, RpMeshCallBack callBack, void* data);

// The body of a geometry chunk (type 15), bounded by its length.
RpGeometry* RpGeometryStreamRead(RwStream* stream, RwUInt32 chunkLength);

RwInt32 RpGeometryRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                                 RwPluginObjectDestructor destructor, RwPluginObjectCopy copy);
RwInt32 RpGeometryRegisterPluginStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                       RwPluginDataChunkWriteCallBack write,
                                       RwPluginDataChunkGetSizeCallBack getSize);
RwInt32 RpGeometryGetPluginOffset(RwUInt32 pluginId);
RwPluginRegistry& RpGeometryGetRegistry();

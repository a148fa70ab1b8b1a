/*
 * Creates, reads, validates and frees reference-counted geometries, and derives their bounding
 * sphere and per-material meshes. Creation allocates the arrays that the format flags ask for and
 * runs the plugin constructors; the stream reader builds on it, fills the arrays and the material
 * list, then derives the rest. Code that fills a created geometry by hand must call
 * RpGeometryUnlock afterwards, because the meshes stay null until then. Meshes are copies of the
 * triangle indices, so a later edit shows in them after another unlock. The shared g_registry
 * decides the object's size and the plugin data it carries.
 */
#include "platform/rw/rp_geometry.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/rw/rw_chunk_reader.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_v3d.h"
#include "platform/rw/rw_v3d_ops.h"

using namespace rwmath;

namespace {

RwPluginRegistry g_registry("geometry", sizeof(RpGeometry));

// Read from the stream as one raw block, so the order and sizes of the fields are the stored
// layout and can't be rearranged.
struct GeometryStructHead {
    RwUInt32 format;
    RwInt32 numTriangles;
    RwInt32 numVertices;
    RwUInt32 numMorphTargets;
};

// Serves both a failed creation and the final release. The mesh header, its meshes and their
// indices share one block, so freeing g->mesh releases all three.
void FreeArrays(RpGeometry* g) {
    RwFree(g->triangles);
    RwFree(g->vertices);
    RwFree(g->normals);
    RwFree(g->preLitLum);
    RwFree(g->texCoords);
    RwFree(g->mesh);
    g->triangles = nullptr;
    g->vertices = nullptr;
    g->normals = nullptr;
    g->preLitLum = nullptr;
    g->texCoords = nullptr;
    g->mesh = nullptr;
}

// A count of 0 still allocates one element, so a null pointer here means failure and not an empty
// array. On failure the arrays that did succeed stay in g, and the caller has to run FreeArrays.
bool AllocateArrays(RpGeometry* g) {
    const auto v = static_cast<std::size_t>(g->numVertices);
    const auto t = static_cast<std::size_t>(g->numTriangles);
    g->triangles = static_cast<RpTriangle*>(RwCalloc(t == 0 ? 1 : t, sizeof(RpTriangle), rwMEMHINTDUR_EVENT));
    g->vertices = static_cast<RwV3d*>(RwCalloc(v == 0 ? 1 : v, sizeof(RwV3d), rwMEMHINTDUR_EVENT));
    bool ok = g->triangles != nullptr && g->vertices != nullptr;
    if ((g->flags & rpGEOMETRYNORMALS) != 0) {
        g->normals = static_cast<RwV3d*>(RwCalloc(v == 0 ? 1 : v, sizeof(RwV3d), rwMEMHINTDUR_EVENT));
        ok = ok && g->normals != nullptr;
    }
    if ((g->flags & rpGEOMETRYPRELIT) != 0) {
        g->preLitLum = static_cast<RwRGBA*>(RwCalloc(v == 0 ? 1 : v, sizeof(RwRGBA), rwMEMHINTDUR_EVENT));
        ok = ok && g->preLitLum != nullptr;
    }
    if ((g->flags & rpGEOMETRYTEXTURED) != 0) {
        g->texCoords = static_cast<RwTexCoords*>(RwCalloc(v == 0 ? 1 : v, sizeof(RwTexCoords), rwMEMHINTDUR_EVENT));
        ok = ok && g->texCoords != nullptr;
    }
    return ok;
}

RwSphere ComputeBoundingSphere(const RwV3d* vertices, RwInt32 count) {
    if (count <= 0) {
        return RwSphere{RwV3d{0.0f, 0.0f, 0.0f}, 0.0f};
    }
    // The centre is the middle of the bounding box and the radius reaches the farthest vertex, so
    // the sphere encloses the vertices but need not be the smallest one. Vertices (0,0,0), (4,0,0)
    // and (0,2,0) give hi (4,2,0), centre (2,1,0) and radius sqrt(5), about 2.24.
    RwV3d lo = vertices[0];
    RwV3d hi = vertices[0];
    for (RwInt32 i = 1; i < count; ++i) {
        const RwV3d& p = vertices[i];
        lo = RwV3d{std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
        hi = RwV3d{std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
    }
    const RwV3d centre = (lo + hi) * 0.5f;
    RwReal radius2 = 0.0f;
    for (RwInt32 i = 0; i < count; ++i) {
        const RwV3d d = vertices[i] - centre;
        radius2 = std::fmax(radius2, Dot(d, d));
    }
    return RwSphere{centre, std::sqrt(radius2)};
}

// One mesh per material that has triangles, in material order.
bool BuildMeshes(RpGeometry* g) {
    // The old block goes first, so mesh pointers taken earlier are dead after this call, and a
    // failed allocation leaves the geometry without meshes.
    RwFree(g->mesh);
    g->mesh = nullptr;
    const RwInt32 materials = g->matList.numMaterials;
    // Three triangles with materials 0, 2 and 0 give used = 2 and 9 indices; the second pass then
    // writes 6 indices for material 0 and 3 for material 2.
    RwUInt32 used = 0;
    for (RwInt32 m = 0; m < materials; ++m) {
        for (RwInt32 t = 0; t < g->numTriangles; ++t) {
            if (g->triangles[t].matIndex == m) {
                ++used;
                break;
            }
        }
    }
    const std::size_t indices = static_cast<std::size_t>(g->numTriangles) * 3;
    const std::size_t bytes = sizeof(RpMeshHeader) + sizeof(RpMesh) * used + sizeof(RwUInt16) * indices;
    // The block holds the header, then the used meshes, then the 16-bit indices. It must start
    // zeroed because numIndices is built up by adding.
    auto* memory = static_cast<RwUInt8*>(RwCalloc(1, bytes, rwMEMHINTDUR_EVENT));
    if (memory == nullptr) {
        return false;
    }
    auto* header = reinterpret_cast<RpMeshHeader*>(memory);
    header->meshes = reinterpret_cast<RpMesh*>(memory + sizeof(RpMeshHeader));
    auto* storage = reinterpret_cast<RwUInt16*>(memory + sizeof(RpMeshHeader) + sizeof(RpMesh) * used);
    header->numMeshes = used;
    header->totalIndicesInMesh = static_cast<RwUInt32>(indices);
    RwUInt32 mesh = 0;
    // Stopping at used keeps header->meshes[mesh] inside the mesh array when unused materials
    // follow the last used one.
    for (RwInt32 m = 0; m < materials && mesh < used; ++m) {
        RpMesh& out = header->meshes[mesh];
        out.indices = storage;
        out.material = g->matList.materials[m];
        for (RwInt32 t = 0; t < g->numTriangles; ++t) {
            if (g->triangles[t].matIndex == m) {
                std::memcpy(storage, g->triangles[t].vertIndex, sizeof(RwUInt16) * 3);
                storage += 3;
                out.numIndices += 3;
            }
        }
        // A material without triangles doesn't advance mesh, so the next material overwrites its
        // slot.
        if (out.numIndices != 0) {
            ++mesh;
        }
    }
    g->mesh = header;
    return true;
}

// Has to pass before BuildMeshes: a triangle with an out-of-range material would count in
// totalIndicesInMesh but be copied into no mesh.
bool Validate(const RpGeometry* g) {
    for (RwInt32 t = 0; t < g->numTriangles; ++t) {
        const RpTriangle& tri = g->triangles[t];
        for (RwUInt16 v : tri.vertIndex) {
            if (v >= g->numVertices) {
                RwLogError("geometry: triangle %d names vertex %u of %d", t, v, g->numVertices);
                return false;
            }
        }
        if (tri.matIndex >= g->matList.numMaterials) {
            RwLogError("geometry: triangle %d names material %u of %d", t, tri.matIndex, g->matList.numMaterials);
            return false;
        }
    }
    return true;
}

}  // namespace

RwPluginRegistry& RpGeometryGetRegistry() {
    return g_registry;
}

RpGeometry* RpGeometryCreate(RwInt32 numVertices, RwInt32 numTriangles, RwUInt32 format) {
    // Vertex indices are 16 bits wide, so 0x10000 vertices, numbered 0 to 65535, are the most that
    // triangles can name.
    if (numVertices < 0 || numVertices > rpGEOMETRYMAXVERTICES || numTriangles < 0 || numTriangles > 0x1000000) {
        return nullptr;
    }
    // The size comes from the registry and not from sizeof(RpGeometry), which leaves room for
    // plugin data. The placement new below clears the struct itself; the plugin part is left to
    // Construct.
    void* memory = RwMalloc(g_registry.ObjectSize(), rwMEMHINTDUR_EVENT);
    if (memory == nullptr) {
        return nullptr;
    }
    auto* g = new (memory) RpGeometry{};
    g->object.type = rpGEOMETRY;
    g->flags = format | rpGEOMETRYPOSITIONS;
    g->refCount = 1;
    g->numVertices = numVertices;
    g->numTriangles = numTriangles;
    RpMaterialListInitialize(&g->matList);
    if (!AllocateArrays(g)) {
        FreeArrays(g);
        RwFree(memory);
        return nullptr;
    }
    if (!g_registry.Construct(g)) {
        FreeArrays(g);
        RwFree(memory);
        return nullptr;
    }
    return g;
}

bool RpGeometryDestroy(RpGeometry* geometry) {
    if (geometry == nullptr) {
        return false;
    }
    if (--geometry->refCount > 0) {
        return true;
    }
    // Plugin destructors run first, while the arrays and materials they may look at still exist.
    g_registry.Destruct(geometry);
    RpMaterialListDeinitialize(&geometry->matList);
    FreeArrays(geometry);
    geometry->~RpGeometry();
    RwFree(geometry);
    return true;
}

RpGeometry* RpGeometryAddRef(RpGeometry* geometry) {
    ++geometry->refCount;
    return geometry;
}

RpGeometry* RpGeometryUnlock(RpGeometry* geometry) {
    // A refusal here leaves the old sphere and meshes in place. If BuildMeshes fails instead, the
    // sphere is already new and mesh is null. The geometry is not freed in either case.
    if (!Validate(geometry)) {
        return nullptr;
    }
    geometry->boundingSphere = ComputeBoundingSphere(geometry->vertices, geometry->numVertices);
    return BuildMeshes(geometry) ? geometry : nullptr;
}

RpMaterial* RpGeometryGetMaterial(const RpGeometry* geometry, RwInt32 index) {
    return RpMaterialListGetMaterial(&geometry->matList, index);
}

RwInt32 RpGeometryAddMaterial(RpGeometry* geometry, RpMaterial* material) {
    // Triangles may name the new material from now on, but the meshes don't change until the next
    // unlock.
    return RpMaterialListAppendMaterial(&geometry->matList, material);
}

RpGeometry* RpGeometryForAllMaterials(RpGeometry* geometry, RpMaterialCallBack callBack, void* data) {
    // A null from the callback ends the walk. The count is read again on each pass, so a material
    // that the callback appends is visited too.
    for (RwInt32 i = 0; i < geometry->matList.numMaterials; ++i) {
        if (callBack(geometry->matList.materials[i], data) == nullptr) {
            break;
        }
    }
    return geometry;
}

RpGeometry* RpGeometryForAllMeshes(RpGeometry* geometry, RpMeshCallBack callBack, void* data) {
    if (geometry->mesh == nullptr) {
        return geometry;
    }
    for (RwUInt32 i = 0; i < geometry->mesh->numMeshes; ++i) {
        if (callBack(&geometry->mesh->meshes[i], geometry->mesh, data) == nullptr) {
            break;
        }
    }
    return geometry;
}

RpGeometry* RpGeometryStreamRead(RwStream* stream, RwUInt32 chunkLength) {
    RwChunkReader chunk(stream, chunkLength, "geometry");
    RwUInt32 structLength = 0;
    if (!chunk.Enter(rwID_STRUCT, &structLength)) {
        return nullptr;
    }
    RwChunkReader fields(stream, structLength, "geometry struct");
    GeometryStructHead head{};
    if (!fields.Read(&head, sizeof head)) {
        return nullptr;
    }
    if (head.numVertices < 0 || head.numVertices > rpGEOMETRYMAXVERTICES || head.numTriangles < 0 ||
        head.numMorphTargets != 1) {
        fields.Fail("bad vertex, triangle or morph target count");
        return nullptr;
    }
    const auto numVertices = static_cast<RwUInt32>(head.numVertices);
    const auto numTriangles = static_cast<RwUInt32>(head.numTriangles);
    // Sizes are summed in 64 bits and compared with the bytes left before the arrays are
    // allocated, so a huge count fails early. Three prelit, textured vertices and one triangle
    // need 24 * 3 + 8 + 16 = 96 bytes, the 16 being the stored sphere.
    RwUInt64 perVertex = 12;
    if ((head.format & rpGEOMETRYPRELIT) != 0) perVertex += 4;
    if ((head.format & rpGEOMETRYTEXTURED) != 0) perVertex += 8;
    if ((head.format & rpGEOMETRYNORMALS) != 0) perVertex += 12;
    if (perVertex * numVertices + 8ull * numTriangles + 16 > fields.Remaining()) {
        fields.Fail("vertex and triangle arrays do not fit");
        return nullptr;
    }
    RpGeometry* g = RpGeometryCreate(head.numVertices, head.numTriangles, head.format);
    if (g == nullptr) {
        return nullptr;
    }
    bool ok = true;
    // The reads follow the stored order. A null array means its flag was absent, and once ok is
    // false the remaining reads are skipped.
    if (g->preLitLum != nullptr) ok = ok && fields.ReadArray(g->preLitLum, numVertices, sizeof(RwRGBA));
    if (g->texCoords != nullptr) ok = ok && fields.ReadArray(g->texCoords, numVertices, sizeof(RwTexCoords));
    ok = ok && fields.ReadArray(g->triangles, numTriangles, sizeof(RpTriangle));
    // The stored sphere is read to move past it and then dropped; the one kept is computed from
    // the vertices.
    RwSphere fileSphere{};
    ok = ok && fields.Read(&fileSphere, sizeof fileSphere);
    ok = ok && fields.ReadArray(g->vertices, numVertices, sizeof(RwV3d));
    if (g->normals != nullptr) ok = ok && fields.ReadArray(g->normals, numVertices, sizeof(RwV3d));
    ok = ok && fields.Finish();
    RwUInt32 listLength = 0;
    ok = ok && chunk.Enter(rwID_MATLIST, &listLength) && RpMaterialListStreamRead(stream, listLength, &g->matList);
    // Extension readers run after this check, so they get a geometry whose indices are in range
    // but whose meshes are not built yet.
    ok = ok && Validate(g);
    ok = ok && chunk.ReadExtension(g_registry, g) && chunk.Finish();
    if (ok) {
        g->boundingSphere = ComputeBoundingSphere(g->vertices, g->numVertices);
        ok = BuildMeshes(g);
    }
    if (!ok) {
        // Creation gave one reference, so dropping it frees the half-read geometry together with
        // its plugin data.
        RpGeometryDestroy(g);
        return nullptr;
    }
    return g;
}

RwInt32 RpGeometryRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                                 RwPluginObjectDestructor destructor, RwPluginObjectCopy copy) {
    return g_registry.Register(size, pluginId, constructor, destructor, copy);
}

RwInt32 RpGeometryRegisterPluginStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                       RwPluginDataChunkWriteCallBack write,
                                       RwPluginDataChunkGetSizeCallBack getSize) {
    return g_registry.RegisterStream(pluginId, read, write, getSize);
}

RwInt32 RpGeometryGetPluginOffset(RwUInt32 pluginId) {
    return g_registry.GetOffset(pluginId);
}

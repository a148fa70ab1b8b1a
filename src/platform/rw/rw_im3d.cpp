/*
 * Keeps a single batch in a file-wide global, so one batch at a time can be open. RwIm3DTransform
 * only records the vertex pointer, matrix and flags; the transformation itself runs per triangle
 * corner in every render call, which resolves indices, moves the vertices to camera space and
 * passes triangles to the software renderer. Call RwIm3DTransform, then any number of render
 * calls, then RwIm3DEnd.
 */
#include "platform/rw/rw_im3d.h"

#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_software_renderer.h"

namespace {

struct Batch {
    bool open = false;
    // Borrowed, so the array must outlive the batch; edits made between two render calls show in
    // the second.
    RwIm3DVertex* vertices = nullptr;
    RwUInt32 count = 0;
    RwMatrix ltm{};
    bool hasMatrix = false;
    RwUInt32 flags = 0;
};

Batch g_batch;

void ToCamera(RwCamera* camera, RwUInt32 index, RwSoftwareCameraVertex* out) {
    const RwIm3DVertex& in = g_batch.vertices[index];
    RwV3d world = in.objVertex;
    if (g_batch.hasMatrix) {
        RwV3dTransformPoint(&world, &in.objVertex, &g_batch.ltm);
    }
    out->position = RwCameraWorldToCameraSpace(camera, &world);
    // Without the UV flag both coordinates are zero, whatever the vertex holds.
    out->u = (g_batch.flags & rwIM3D_VERTEXUV) != 0 ? in.u : 0.0f;
    out->v = (g_batch.flags & rwIM3D_VERTEXUV) != 0 ? in.v : 0.0f;
    out->r = in.color.red;
    out->g = in.color.green;
    out->b = in.color.blue;
    out->a = in.color.alpha;
}

void DrawTriangle(RwCamera* camera, RwUInt32 a, RwUInt32 b, RwUInt32 c, const RwRaster* texture) {
    RwSoftwareCameraVertex v[3];
    ToCamera(camera, a, &v[0]);
    ToCamera(camera, b, &v[1]);
    ToCamera(camera, c, &v[2]);
    RwSoftwareDrawCameraTriangle(camera, v[0], v[1], v[2], RwSoftwareTextureFromStates(texture));
}

template <typename Index>
bool Render(RwPrimitiveType type, RwInt32 count, Index index) {
    RwCamera* camera = RwCameraGetCurrentCamera();
    if (!g_batch.open || camera == nullptr) {
        return false;
    }
    const auto* texture = reinterpret_cast<const RwRaster*>(RwRenderStateValue(rwRENDERSTATETEXTURERASTER));
    // Recorded before the type is examined, so a type with no branch below is still counted and
    // returns true while drawing nothing.
    RwDrawRecordAdd(RwDrawRecord{rwDRAWIM3D, type, count, camera, texture});
    if (type == rwPRIMTYPETRILIST) {
        // A trailing partial triangle is dropped: a count of 7 draws from i = 0 and 3 and leaves
        // vertex 6 unused.
        for (RwInt32 i = 0; i + 2 < count; i += 3) DrawTriangle(camera, index(i), index(i + 1), index(i + 2), texture);
    } else if (type == rwPRIMTYPETRISTRIP) {
        for (RwInt32 i = 0; i + 2 < count; ++i) DrawTriangle(camera, index(i), index(i + 1), index(i + 2), texture);
    } else if (type == rwPRIMTYPETRIFAN) {
        // Every triangle shares the first vertex: a count of 5 draws 0 1 2, 0 2 3 and 0 3 4.
        for (RwInt32 i = 1; i + 1 < count; ++i) DrawTriangle(camera, index(0), index(i), index(i + 1), texture);
    }
    return true;
}

}  // namespace

void* RwIm3DTransform(RwIm3DVertex* vertices, RwUInt32 numVertices, const RwMatrix* ltm, RwUInt32 flags) {
    if (g_batch.open || RwCameraGetCurrentCamera() == nullptr || vertices == nullptr ||
        numVertices > rwIM3DMAXVERTICES) {
        return nullptr;
    }
    g_batch.open = true;
    g_batch.vertices = vertices;
    g_batch.count = numVertices;
    g_batch.hasMatrix = ltm != nullptr;
    if (ltm != nullptr) {
        // Copied, unlike the vertices, so the caller may change its matrix while the batch is
        // open.
        g_batch.ltm = *ltm;
    }
    g_batch.flags = flags;
    return vertices;
}

bool RwIm3DEnd() {
    const bool wasOpen = g_batch.open;
    g_batch = Batch{};
    return wasOpen;
}

bool RwIm3DRenderPrimitive(RwPrimitiveType type) {
    return Render(type, static_cast<RwInt32>(g_batch.count), [](RwInt32 i) { return static_cast<RwUInt32>(i); });
}

bool RwIm3DRenderIndexedPrimitive(RwPrimitiveType type, const RwImVertexIndex* indices, RwInt32 numIndices) {
    if (indices == nullptr || numIndices < 0) {
        return false;
    }
    // All indices are checked before drawing, so one bad index rejects the call with nothing
    // recorded or half drawn.
    for (RwInt32 i = 0; i < numIndices; ++i) {
        if (indices[i] >= g_batch.count) {
            return false;
        }
    }
    return Render(type, numIndices, [indices](RwInt32 i) { return static_cast<RwUInt32>(indices[i]); });
}

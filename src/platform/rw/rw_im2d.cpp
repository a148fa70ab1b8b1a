/*
 * Expands 2D lists, strips and fans into single triangles for the software renderer, using the
 * current camera and the texture raster set in the render states. Both entry points check their
 * input first, then add a draw record, then rasterise, so a refused call leaves no record. The
 * non-indexed one also passes its vertices to the capture hook.
 */
#include "platform/rw/rw_im2d.h"

#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_software_renderer.h"

namespace {

RwSoftwareVertex Convert(const RwIm2DVertex& v) {
    // The reciprocal camera z gives perspective-correct texture and colour;
    // without one the vertices are blended straight across the screen.
    return RwSoftwareVertex{v.x, v.y, v.z, v.u, v.v, v.r, v.g, v.b, v.a, v.recipZ > 0.0f ? v.recipZ : 1.0f};
}

const RwRaster* TextureRaster() {
    return reinterpret_cast<const RwRaster*>(RwRenderStateValue(rwRENDERSTATETEXTURERASTER));
}

// Calls draw(i0, i1, i2) with the corners of each triangle of the primitive
// over count vertex positions.
template <typename Draw>
void ForEachTriangle(RwPrimitiveType type, RwInt32 count, Draw draw) {
    // Leftover vertices that complete no triangle are ignored. A list of 7 gives two triangles, a
    // strip of 5 gives 0 1 2, 1 2 3 and 2 3 4, and a fan of 5 gives 0 1 2, 0 2 3 and 0 3 4. Other
    // types make no call to draw.
    if (type == rwPRIMTYPETRILIST) {
        for (RwInt32 i = 0; i + 2 < count; i += 3) draw(i, i + 1, i + 2);
    } else if (type == rwPRIMTYPETRISTRIP) {
        for (RwInt32 i = 0; i + 2 < count; ++i) draw(i, i + 1, i + 2);
    } else if (type == rwPRIMTYPETRIFAN) {
        for (RwInt32 i = 1; i + 1 < count; ++i) draw(0, i, i + 1);
    }
}

RwIm2DCapture g_capture = nullptr;
void* g_captureContext = nullptr;

}  // namespace

void RwIm2DSetCapture(RwIm2DCapture capture, void* context) {
    g_capture = capture;
    g_captureContext = context;
}

RwReal RwIm2DGetNearScreenZ() {
    return 0.0f;
}

RwReal RwIm2DGetFarScreenZ() {
    return 1.0f;
}

bool RwIm2DRenderPrimitive(RwPrimitiveType type, RwIm2DVertex* vertices, RwInt32 numVertices) {
    RwCamera* camera = RwCameraGetCurrentCamera();
    // An empty list draws nothing but is a draw all the same.
    if (camera == nullptr || (vertices == nullptr && numVertices != 0) || numVertices < 0) {
        return false;
    }
    const RwRaster* texture = TextureRaster();
    RwDrawRecordAdd(RwDrawRecord{rwDRAWIM2D, type, numVertices, camera, texture});
    // The hook receives the caller's own vertex array, before any triangle is drawn.
    if (g_capture) g_capture(g_captureContext, type, vertices, numVertices, texture);
    ForEachTriangle(type, numVertices, [&](RwInt32 a, RwInt32 b, RwInt32 c) {
        RwSoftwareDrawTriangle(camera, Convert(vertices[a]), Convert(vertices[b]), Convert(vertices[c]), texture);
    });
    return true;
}

bool RwIm2DRenderIndexedPrimitive(RwPrimitiveType type, RwIm2DVertex* vertices, RwInt32 numVertices,
                                  const RwImVertexIndex* indices, RwInt32 numIndices) {
    RwCamera* camera = RwCameraGetCurrentCamera();
    if (camera == nullptr || vertices == nullptr || indices == nullptr || numIndices < 0) {
        return false;
    }
    // All indices are checked before anything is recorded or drawn, so one bad index refuses the
    // whole call instead of leaving it half drawn.
    for (RwInt32 i = 0; i < numIndices; ++i) {
        if (indices[i] >= numVertices) {
            return false;
        }
    }
    const RwRaster* texture = TextureRaster();
    RwDrawRecordAdd(RwDrawRecord{rwDRAWIM2D, type, numIndices, camera, texture});
    // The triangles are formed over positions in the index array, and each position is then looked
    // up to find its vertex. The draw record likewise counts indices, not vertices.
    ForEachTriangle(type, numIndices, [&](RwInt32 a, RwInt32 b, RwInt32 c) {
        RwSoftwareDrawTriangle(camera, Convert(vertices[indices[a]]), Convert(vertices[indices[b]]),
                               Convert(vertices[indices[c]]), texture);
    });
    return true;
}

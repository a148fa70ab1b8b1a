/*
 * Manages cameras, their clipping volumes and the cycle of drawing a frame. RwCameraBeginUpdate
 * brings the frames up to date, derives the view matrix and planes and makes the camera current;
 * RwCameraEndUpdate closes that span, and RwCameraShowRaster copies the raster to the display and
 * flips. Only one camera can be current at a time. The setters for window, offset, clip distances
 * and projection just store values, which reach the planes at the next RwCameraUpdatePlanes.
 * Clearing, ending and showing first flush the software renderer, so queued triangles land before
 * the raster is changed or shown.
 */
#include "platform/rw/rw_camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/gs/framebuffer.h"
#include "platform/gs/gs_display.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_sky.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_software_renderer.h"
#include "platform/rw/rw_v3d.h"

namespace {

RwPluginRegistry g_registry("camera", sizeof(RwCamera));
RwCamera* g_current = nullptr;

// A camera without a frame is treated as standing at the world origin, unrotated.
void ComputeViewMatrix(RwCamera* camera) {
    RwFrame* frame = RwCameraGetFrame(camera);
    if (frame == nullptr) {
        RwMatrixSetIdentity(&camera->viewMatrix);
    } else {
        RwMatrixInvert(&camera->viewMatrix, RwFrameGetLTM(frame));
    }
}

RwFrustumPlane MakePlane(const RwMatrix& ltm, RwV3d n, RwReal d) {
    // Camera-space plane n . c = d to world space through the camera frame.
    RwV3d w{n.x * ltm.right.x + n.y * ltm.up.x + n.z * ltm.at.x, n.x * ltm.right.y + n.y * ltm.up.y + n.z * ltm.at.y,
            n.x * ltm.right.z + n.y * ltm.up.z + n.z * ltm.at.z};
    // Moving the plane to the camera's position adds w . pos. For an unrotated camera at z = 10
    // with the near plane at 1, n is (0, 0, -1) and d is -1, so the distance is -11 and inside
    // means z >= 11.
    RwReal distance = d + RwV3dDotProduct(&w, &ltm.pos);
    const RwReal length = RwV3dLength(&w);
    // Perspective side normals such as (1, 0, -1) are not of unit length. Normal and distance are
    // scaled together, so the plane stays put and tests against it measure true distances.
    if (length > 0.0f) {
        RwV3dScale(&w, &w, 1.0f / length);
        distance /= length;
    }
    RwFrustumPlane plane{};
    plane.plane = RwPlane{w, distance};
    plane.closestX = w.x >= 0.0f ? 0 : 1;
    plane.closestY = w.y >= 0.0f ? 0 : 1;
    plane.closestZ = w.z >= 0.0f ? 0 : 1;
    return plane;
}

// Writes near, far, then the +x, -x, +y and -y sides. Normals point outwards: a point is inside
// when n . c <= d for all six. The widen factor scales the view window alone, so near and far are
// the same in both sets of planes.
void ComputePlanes(RwCamera* camera, RwFrustumPlane* out, RwReal widen) {
    RwMatrix ltm{};
    RwFrame* frame = RwCameraGetFrame(camera);
    if (frame != nullptr) {
        ltm = *RwFrameGetLTM(frame);
    } else {
        RwMatrixSetIdentity(&ltm);
    }
    const RwV2d w{camera->viewWindow.x * widen, camera->viewWindow.y * widen};
    const RwV2d o = camera->viewOffset;
    out[0] = MakePlane(ltm, RwV3d{0, 0, -1}, -camera->nearPlane);
    out[1] = MakePlane(ltm, RwV3d{0, 0, 1}, camera->farPlane);
    if (camera->projection == rwPARALLEL) {
        // A box of constant width around the offset: with window 2 and offset 0.5, x runs from
        // -1.5 to 2.5 at every depth.
        out[2] = MakePlane(ltm, RwV3d{1, 0, 0}, o.x + w.x);
        out[3] = MakePlane(ltm, RwV3d{-1, 0, 0}, w.x - o.x);
        out[4] = MakePlane(ltm, RwV3d{0, 1, 0}, o.y + w.y);
        out[5] = MakePlane(ltm, RwV3d{0, -1, 0}, w.y - o.y);
    } else {
        // The sides open with depth and pass through the camera's position, hence d = 0. With
        // window 1 and offset 0.25, x / z runs from -0.75 to 1.25.
        out[2] = MakePlane(ltm, RwV3d{1, 0, -(o.x + w.x)}, 0.0f);
        out[3] = MakePlane(ltm, RwV3d{-1, 0, o.x - w.x}, 0.0f);
        out[4] = MakePlane(ltm, RwV3d{0, 1, -(o.y + w.y)}, 0.0f);
        out[5] = MakePlane(ltm, RwV3d{0, -1, o.y - w.y}, 0.0f);
    }
}


}  // namespace

// Has to be called again after a setter or a frame move for the stored planes to follow;
// RwCameraBeginUpdate does so itself.
RwCamera* RwCameraUpdatePlanes(RwCamera* camera) {
    if (camera == nullptr) {
        return nullptr;
    }
    ComputeViewMatrix(camera);
    ComputePlanes(camera, camera->frustumPlanes, 1.0f);
    ComputePlanes(camera, camera->guardPlanes, rwSOFTWAREGUARDBAND);
    return camera;
}

RwCamera* RwCameraCreate() {
    // The registry gives the size, so that plugin data shares the camera's block. It is fixed here
    // for the camera's lifetime.
    void* memory = RwMalloc(g_registry.ObjectSize(), rwMEMHINTDUR_EVENT);
    if (memory == nullptr) {
        return nullptr;
    }
    auto* camera = new (memory) RwCamera{};
    camera->object.object.type = rwCAMERA;
    camera->projection = rwPERSPECTIVE;
    camera->viewWindow = RwV2d{1.0f, 1.0f};
    camera->nearPlane = 0.05f;
    camera->farPlane = 10.0f;
    camera->fogPlane = 5.0f;
    RwMatrixSetIdentity(&camera->viewMatrix);
    // When a plugin constructor fails, the block is released and the caller gets no half-built
    // camera.
    if (!g_registry.Construct(camera)) {
        RwFree(memory);
        return nullptr;
    }
    return camera;
}

bool RwCameraDestroy(RwCamera* camera) {
    if (camera == nullptr) {
        return false;
    }
    // Plugin destructors run first, while the camera still has its world, clump and frame. The
    // frame is only detached and the rasters are left alone; both remain the caller's to destroy.
    g_registry.Destruct(camera);
    if (camera->world != nullptr) {
        RpWorldRemoveCamera(camera->world, camera);
    }
    if (camera->clump != nullptr) {
        RpClumpRemoveCamera(camera->clump, camera);
    }
    if (g_current == camera) {
        g_current = nullptr;
    }
    RwObjectHasFrameSetFrame(&camera->object, nullptr);
    camera->~RwCamera();
    RwFree(camera);
    return true;
}

RwCamera* RwCameraSetFrame(RwCamera* camera, RwFrame* frame) {
    RwObjectHasFrameSetFrame(&camera->object, frame);
    return camera;
}

// Only the pointer is kept, so the raster must outlive its use by the camera.
RwCamera* RwCameraSetRaster(RwCamera* camera, RwRaster* raster) {
    camera->frameBuffer = raster;
    return camera;
}

RwCamera* RwCameraSetZRaster(RwCamera* camera, RwRaster* raster) {
    camera->zBuffer = raster;
    return camera;
}

// The window is a half extent: in perspective, 1 by 1 sees 45 degrees to each side of the axis.
RwCamera* RwCameraSetViewWindow(RwCamera* camera, const RwV2d* viewWindow) {
    camera->viewWindow = *viewWindow;
    return camera;
}

RwCamera* RwCameraSetViewOffset(RwCamera* camera, const RwV2d* offset) {
    camera->viewOffset = *offset;
    return camera;
}

RwCamera* RwCameraSetNearClipPlane(RwCamera* camera, RwReal nearPlane) {
    camera->nearPlane = nearPlane;
    return camera;
}

RwCamera* RwCameraSetFarClipPlane(RwCamera* camera, RwReal farPlane) {
    camera->farPlane = farPlane;
    return camera;
}

RwCamera* RwCameraSetFogDistance(RwCamera* camera, RwReal fogDistance) {
    camera->fogPlane = fogDistance;
    return camera;
}

RwCamera* RwCameraSetProjection(RwCamera* camera, RwCameraProjection projection) {
    // An unknown value gives null and leaves the projection as it was.
    if (projection != rwPERSPECTIVE && projection != rwPARALLEL) {
        return nullptr;
    }
    camera->projection = projection;
    return camera;
}

RwCamera* RwCameraClear(RwCamera* camera, const RwRGBA* colour, RwInt32 clearMode) {
    RwSoftwareFlush();  // triangles queued for the band workers land first
    RwDrawRecordAdd(RwDrawRecord{rwDRAWCLEAR, clearMode, 0, camera, nullptr});
    RwRaster* image = camera->frameBuffer;
    // A missing colour or image skips this part only; the depth clear below still runs.
    if ((clearMode & rwCAMERACLEARIMAGE) != 0 && image != nullptr && image->pixels != nullptr && colour != nullptr) {
        // The pixel's four bytes as one word, so the rows fill a word at a time.
        const RwUInt8 bytes[4] = {colour->red, colour->green, colour->blue, colour->alpha};
        RwUInt32 word = 0;
        std::memcpy(&word, bytes, sizeof word);
        for (RwInt32 y = 0; y < image->height; ++y) {
            // Rows are found by stride, which may be larger than the width in bytes; any padding
            // is left untouched.
            std::fill_n(reinterpret_cast<RwUInt32*>(image->pixels + y * image->stride), image->width, word);
        }
    }
    RwRaster* depth = camera->zBuffer;
    if ((clearMode & rwCAMERACLEARZ) != 0 && depth != nullptr && depth->pixels != nullptr) {
        for (RwInt32 y = 0; y < depth->height; ++y) {
            // Positive infinity lies beyond every finite depth.
            std::fill_n(reinterpret_cast<RwReal*>(depth->pixels + y * depth->stride), depth->width, HUGE_VALF);
        }
    }
    return camera;
}

RwCamera* RwCameraBeginUpdate(RwCamera* camera) {
    // A second begin is refused until the current camera has ended its update, and so is a camera
    // without a raster.
    if (camera == nullptr || camera->frameBuffer == nullptr || g_current != nullptr) {
        return nullptr;
    }
    // Runs before the planes are computed, so that they come from up-to-date world matrices.
    RwFrameSyncDirty();
    RwCameraUpdatePlanes(camera);
    // Also tells RwCameraWorldToCameraSpace that the stored view matrix can be used as it is.
    camera->inUpdate = true;
    g_current = camera;
    RwEngineAdvanceRenderFrame();
    RwDrawRecordAdd(RwDrawRecord{rwDRAWCAMERABEGIN, 0, 0, camera, camera->world});
    return camera;
}

RwCamera* RwCameraEndUpdate(RwCamera* camera) {
    // Comes before the checks, so the queue is drained even when the call is then refused.
    RwSoftwareFlush();
    if (camera == nullptr || !camera->inUpdate) {
        return nullptr;
    }
    camera->inUpdate = false;
    if (g_current == camera) {
        g_current = nullptr;
    }
    RwDrawRecordAdd(RwDrawRecord{rwDRAWCAMERAEND, 0, 0, camera, camera->world});
    return camera;
}

RwCamera* RwCameraShowRaster(RwCamera* camera, void*, RwUInt32 flags) {
    RwSoftwareFlush();
    if (camera == nullptr) {
        return nullptr;
    }
    // Runs for any non-null camera, including one that turns out to have no raster to show.
    RwRenderStateEndFrame();
    // A flip happens whether or not there is a raster to show, so the loop
    // keeps its pace; without one the display keeps what it had.
    const auto flip = [flags] {
        if ((flags & rwRASTERFLIPWAITVSYNC) != 0) {
            GsPresentFrame();
        } else {
            GsPresentFrameAtOnce();
        }
    };
    RwRaster* raster = camera->frameBuffer;
    if (raster == nullptr || raster->pixels == nullptr) {
        RpSkyFlushDmaQueue();
        flip();
        // Null here means that no raster was shown; the flip has still taken place.
        return nullptr;
    }
    Framebuffer& display = GsFramebuffer();
    // Copies only the area both share: a 640 by 512 raster on a 640 by 448 display gives its first
    // 448 rows, unscaled.
    const RwInt32 w = raster->width < display.Width() ? raster->width : display.Width();
    const RwInt32 h = raster->height < display.Height() ? raster->height : display.Height();
    for (RwInt32 y = 0; y < h; ++y) {
        display.SetRow(y, raster->pixels + y * raster->stride, w);
    }
    // What went straight to the display's buffers shows over the raster.
    RpSkyFlushDmaQueue();
    RwDrawRecordAdd(RwDrawRecord{rwDRAWSHOWRASTER, static_cast<RwInt32>(flags), 0, camera, nullptr});
    flip();
    return camera;
}

RwCamera* RwCameraGetCurrentCamera() {
    return g_current;
}

RwV3d RwCameraWorldToCameraSpace(RwCamera* camera, const RwV3d* point) {
    // Outside an update the stored matrix may be out of date and is rebuilt. During one, the
    // matrix from the last plane update is used, so a frame moved since then has no effect.
    if (!camera->inUpdate) {
        ComputeViewMatrix(camera);
    }
    RwV3d out{};
    RwV3dTransformPoint(&out, point, &camera->viewMatrix);
    return out;
}

RwFrustumTestResult RwCameraFrustumTestSphere(RwCamera* camera, const RwSphere* sphere) {
    const RwV3d c = RwCameraWorldToCameraSpace(camera, &sphere->center);
    const RwReal r = sphere->radius;
    // Signed distances inside each plane: positive means inside.
    RwReal d[6];
    d[0] = c.z - camera->nearPlane;
    d[1] = camera->farPlane - c.z;
    if (camera->projection == rwPARALLEL) {
        d[2] = camera->viewWindow.x - c.x;
        d[3] = camera->viewWindow.x + c.x;
        d[4] = camera->viewWindow.y - c.y;
        d[5] = camera->viewWindow.y + c.y;
    } else {
        // Scales the side distances to true lengths, so that they can be compared with the radius.
        // With window 1 the factor is about 0.707: a centre at (3, 0, 2) gives d[2] = -0.707,
        // which is outside for radius 0.5 and on the boundary for radius 1.
        const RwReal nx = 1.0f / std::sqrt(1.0f + camera->viewWindow.x * camera->viewWindow.x);
        const RwReal ny = 1.0f / std::sqrt(1.0f + camera->viewWindow.y * camera->viewWindow.y);
        d[2] = (c.z * camera->viewWindow.x - c.x) * nx;
        d[3] = (c.z * camera->viewWindow.x + c.x) * nx;
        d[4] = (c.z * camera->viewWindow.y - c.y) * ny;
        d[5] = (c.z * camera->viewWindow.y + c.y) * ny;
    }
    RwFrustumTestResult result = rwSPHEREINSIDE;
    for (RwReal distance : d) {
        // One plane with the whole sphere behind it settles the result. A crossing is only noted,
        // since a later plane may still rule the sphere out.
        if (distance < -r) {
            return rwSPHEREOUTSIDE;
        }
        if (distance < r) {
            result = rwSPHEREBOUNDARY;
        }
    }
    return result;
}

// Cameras that already exist keep the block size they were created with, so plugins must be
// registered before the first RwCameraCreate.
RwInt32 RwCameraRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                               RwPluginObjectDestructor destructor, RwPluginObjectCopy copy) {
    return g_registry.Register(size, pluginId, constructor, destructor, copy);
}

RwInt32 RwCameraGetPluginOffset(RwUInt32 pluginId) {
    return g_registry.GetOffset(pluginId);
}

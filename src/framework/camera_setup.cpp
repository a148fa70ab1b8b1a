/*
 * Builds and tears down RenderWare cameras and sets their view windows. A camera created with a
 * real size becomes the main camera, and sub-views are cameras whose rasters are regions of the
 * main camera's rasters. The wide-screen and zoom settings are shared state that is read when a
 * field of view is set, so changing them leaves existing view windows alone until
 * CameraSetFieldOfView is called again.
 */
#include "framework/camera_setup.h"

#include <cmath>

#include "platform/rw/rp_world.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_raster.h"

namespace {

constexpr float kTan30 = 0.57735026918962576f;

// The game's one main camera and its view settings, read by every area that draws.
RwCamera* g_main = nullptr;
bool g_wideScreen = false;
bool g_zoom = false;
float g_zoomFactor = 1.0f;

RwFrame* DetachChild(RwFrame* child, void*) {
    // Once detached, the child's own matrix is relative to the world, so it takes over the world
    // matrix while the parent still contributes to it. Returning the child keeps
    // RwFrameForAllChildren going.
    const RwMatrix world = *RwFrameGetLTM(child);
    *RwFrameGetMatrix(child) = world;
    RwFrameRemoveChild(child);
    return child;
}

}  // namespace

RwCamera* CameraCreate(int width, int height, int zDepth) {
    RwCamera* camera = RwCameraCreate();
    if (camera == nullptr) {
        return nullptr;
    }
    RwRaster* raster = RwRasterCreate(width, height, 0, rwRASTERTYPECAMERA);
    RwRaster* zRaster = RwRasterCreate(width, height, zDepth, rwRASTERTYPEZBUFFER);
    RwFrame* frame = RwFrameCreate();
    if (raster == nullptr || zRaster == nullptr || frame == nullptr) {
        RwRasterDestroy(raster);
        RwRasterDestroy(zRaster);
        RwFrameDestroy(frame);
        RwCameraDestroy(camera);
        return nullptr;
    }
    RwCameraSetRaster(camera, raster);
    RwCameraSetZRaster(camera, zRaster);
    RwCameraSetFrame(camera, frame);
    RwCameraSetProjection(camera, rwPERSPECTIVE);
    RwCameraSetNearClipPlane(camera, 30.0f);
    RwCameraSetFarClipPlane(camera, 5000.0f);
    if (height != 0) {
        const RwV2d window{kTan30, kTan30 / (static_cast<float>(width) / static_cast<float>(height))};
        RwCameraSetViewWindow(camera, &window);
    }
    // A zero-sized camera, as made for a sub-view, must not replace the main camera whose rasters
    // it is about to share.
    if (width > 0 && height > 0) {
        g_main = camera;
    }
    return camera;
}

RwCamera* CameraCreateSubView(const CameraViewRect* rect) {
    if (rect == nullptr || rect->width <= 0 || rect->height <= 0 || g_main == nullptr) {
        return nullptr;
    }
    RwCamera* main = g_main;
    // Zero sizes skip the aspect division and give rasters that are then pointed into the main
    // camera's. The pixels stay shared, so the main rasters must outlive the sub-view.
    RwCamera* camera = CameraCreate(0, 0, 0);
    if (camera == nullptr) {
        return nullptr;
    }
    g_main = main;
    const RwRect r{rect->x, rect->y, rect->width, rect->height};
    RwRasterSubRaster(RwCameraGetRaster(camera), RwCameraGetRaster(main), &r);
    RwRasterSubRaster(RwCameraGetZRaster(camera), RwCameraGetZRaster(main), &r);
    // A 320 by 240 rectangle has aspect 1.333, giving a window of about 0.577 by 0.433.
    const RwV2d window{kTan30, kTan30 / (static_cast<float>(rect->width) / static_cast<float>(rect->height))};
    RwCameraSetViewWindow(camera, &window);
    return camera;
}

void CameraDestroy(RwCamera* camera) {
    if (camera == nullptr) {
        return;
    }
    if (RwFrame* frame = RwCameraGetFrame(camera)) {
        RwFrameForAllChildren(frame, DetachChild, nullptr);
        if (RwFrameGetParent(frame) != nullptr) {
            RwFrameRemoveChild(frame);
        }
        // The camera leaves the frame before the count below, otherwise it would itself count as
        // an attached object and the frame would never be destroyed.
        RwCameraSetFrame(camera, nullptr);
        if (RwFrameCountObjects(frame) == 0) {
            RwFrameDestroy(frame);
        }
    }
    if (RpWorld* world = RwCameraGetWorld(camera)) {
        RpWorldRemoveCamera(world, camera);
    }
    RwRasterDestroy(RwCameraGetRaster(camera));
    RwRasterDestroy(RwCameraGetZRaster(camera));
    // With no main camera, CameraCreateSubView returns null instead of using a destroyed one.
    if (g_main == camera) {
        g_main = nullptr;
    }
    RwCameraDestroy(camera);
}

void CameraSetFieldOfView(RwCamera* camera, float value) {
    const RwRaster* raster = RwCameraGetRaster(camera);
    if (raster == nullptr || raster->width == 0) {
        return;
    }
    RwVideoMode mode{};
    const bool haveMode = RwEngineGetVideoModeInfo(&mode, RwEngineGetCurrentVideoMode()) != nullptr;
    const float w = static_cast<float>(raster->width);
    float h = static_cast<float>(raster->height);
    // In this video mode the height counts double, so a 224-line raster gives the same window as a
    // 448-line one.
    if (haveMode && (mode.flags & rwVIDEOMODEFFINTERLACE) != 0) {
        h *= 2.0f;
    }
    // For 640 by 448 and a value of 0.5, the window is 0.5 by 0.28. Wide screen widens only x, to
    // 0.665; a zoom factor of 0.5 then halves both.
    RwV2d window{value * (g_wideScreen ? 1.33f : 1.0f), (h * value / w) * 0.8f};
    if (g_zoom) {
        window.x *= g_zoomFactor;
        window.y *= g_zoomFactor;
    }
    RwCameraSetViewWindow(camera, &window);
}

RwCamera* MainCamera() {
    return g_main;
}

void SetMainCamera(RwCamera* camera) {
    g_main = camera;
}

void CameraSetWideScreen(bool on) {
    g_wideScreen = on;
}

bool CameraWideScreen() {
    return g_wideScreen;
}

bool CameraZoom(float* factor) {
    // The factor is written even while zoom is off, so test the returned switch before applying
    // it.
    if (factor) *factor = g_zoomFactor;
    return g_zoom;
}

void CameraSetZoom(bool on, float factor) {
    g_zoom = on;
    g_zoomFactor = factor;
}

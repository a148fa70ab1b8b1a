#pragma once
// Cameras: a frame, a colour raster and a z raster, a view window at unit
// distance, clip planes and a projection. A camera looks along its frame's
// at vector with up up; drawing happens between begin and end of an update,
// and showing the raster copies it to the display framebuffer.

#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_object.h"
#include "platform/rw/rw_plugin_registry.h"

struct RpClump;
struct RpWorld;
struct RwFrame;
struct RwRaster;

enum RwCameraProjection : RwInt32 {
    rwNACAMERAPROJECTION = 0,
    rwPERSPECTIVE = 1,
    rwPARALLEL = 2,
};

enum RwCameraClearMode : RwInt32 {
    rwCAMERACLEARIMAGE = 0x1,
    rwCAMERACLEARZ = 0x2,
};

enum RwFrustumTestResult : RwInt32 {
    rwSPHEREOUTSIDE = 0,
    rwSPHEREBOUNDARY = 1,
    rwSPHEREINSIDE = 2,
};

// A clip plane in world space: outward normal, points p with
// normal . p - distance > 0 lie outside. closestX/Y/Z pick, per axis, the
// corner of a box (taken as {sup, inf}: 0 sup, 1 inf) that reaches furthest
// out through the plane.
struct RwPlane {
    RwV3d normal;
    RwReal distance;
};

struct RwFrustumPlane {
    RwPlane plane;
    RwUInt8 closestX;
    RwUInt8 closestY;
    RwUInt8 closestZ;
    RwUInt8 pad;
};

// Plane order: near, far, then the sides (right, left, top, bottom of the
// view window in camera x and y).
constexpr RwInt32 rwCAMERAPLANES = 6;

struct RwCamera {
    RwObjectHasFrame object;
    RwCameraProjection projection;
    RwV2d viewWindow;
    RwV2d viewOffset;
    RwReal nearPlane;
    RwReal farPlane;
    RwReal fogPlane;
    RwRaster* frameBuffer;
    RwRaster* zBuffer;
    RpWorld* world;
    RwCamera* worldNext;
    RwCamera* worldPrev;
    RpClump* clump;
    RwCamera* clumpNext;
    RwCamera* clumpPrev;
    RwMatrix viewMatrix;  // world to camera space, set by begin update
    bool inUpdate;
    // The view's clip planes and the driver's guard band (the view window
    // widened by the renderer's guard factor), set by begin update.
    RwFrustumPlane frustumPlanes[rwCAMERAPLANES];
    RwFrustumPlane guardPlanes[rwCAMERAPLANES];
};

using RwCameraCallBack = RwCamera* (*)(RwCamera* camera, void* data);

RwCamera* RwCameraCreate();
// Leaves the rasters alone; takes the camera out of its world, clump and frame.
bool RwCameraDestroy(RwCamera* camera);

RwCamera* RwCameraSetFrame(RwCamera* camera, RwFrame* frame);
inline RwFrame* RwCameraGetFrame(const RwCamera* camera) { return static_cast<RwFrame*>(camera->object.object.parent); }
RwCamera* RwCameraSetRaster(RwCamera* camera, RwRaster* raster);
inline RwRaster* RwCameraGetRaster(const RwCamera* camera) { return camera->frameBuffer; }
RwCamera* RwCameraSetZRaster(RwCamera* camera, RwRaster* raster);
inline RwRaster* RwCameraGetZRaster(const RwCamera* camera) { return camera->zBuffer; }
RwCamera* RwCameraSetViewWindow(RwCamera* camera, const RwV2d* viewWindow);
inline const RwV2d* RwCameraGetViewWindow(const RwCamera* camera) { return &camera->viewWindow; }
RwCamera* RwCameraSetViewOffset(RwCamera* camera, const RwV2d* offset);
inline const RwV2d* RwCameraGetViewOffset(const RwCamera* camera) { return &camera->viewOffset; }
RwCamera* RwCameraSetNearClipPlane(RwCamera* camera, RwReal nearPlane);
inline RwReal RwCameraGetNearClipPlane(const RwCamera* camera) { return camera->nearPlane; }
RwCamera* RwCameraSetFarClipPlane(RwCamera* camera, RwReal farPlane);
inline RwReal RwCameraGetFarClipPlane(const RwCamera* camera) { return camera->farPlane; }
RwCamera* RwCameraSetFogDistance(RwCamera* camera, RwReal fogDistance);
RwCamera* RwCameraSetProjection(RwCamera* camera, RwCameraProjection projection);
inline RwCameraProjection RwCameraGetProjection(const RwCamera* camera) { return camera->projection; }
inline RpWorld* RwCameraGetWorld(const RwCamera* camera) { return camera->world; }
inline RpClump* RwCameraGetClump(const RwCamera* camera) { return camera->clump; }

// Recomputes the view matrix and both plane sets from the frame and settings.
RwCamera* RwCameraUpdatePlanes(RwCamera* camera);
inline const RwFrustumPlane* RwCameraGetFrustumPlanes(const RwCamera* camera) { return camera->frustumPlanes; }
inline const RwFrustumPlane* RwCameraGetGuardPlanes(const RwCamera* camera) { return camera->guardPlanes; }

RwCamera* RwCameraClear(RwCamera* camera, const RwRGBA* colour, RwInt32 clearMode);
// Null when the camera has no raster or another update is open.
RwCamera* RwCameraBeginUpdate(RwCamera* camera);
RwCamera* RwCameraEndUpdate(RwCamera* camera);
// Copies the camera's raster to the display framebuffer and shows it: with
// flags bit 0 (rwRASTERFLIPWAITVSYNC) at the vertical blank, which moves the
// clock on; without it at once. A camera without a raster to show still
// flips, and gives none back.
constexpr RwUInt32 rwRASTERFLIPWAITVSYNC = 0x1;
RwCamera* RwCameraShowRaster(RwCamera* camera, void* device, RwUInt32 flags);
RwCamera* RwCameraGetCurrentCamera();

// Camera space of a world point (x across, y up, z along the view).
RwV3d RwCameraWorldToCameraSpace(RwCamera* camera, const RwV3d* point);
RwFrustumTestResult RwCameraFrustumTestSphere(RwCamera* camera, const RwSphere* sphere);

RwInt32 RwCameraRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                               RwPluginObjectDestructor destructor, RwPluginObjectCopy copy);
RwInt32 RwCameraGetPluginOffset(RwUInt32 pluginId);

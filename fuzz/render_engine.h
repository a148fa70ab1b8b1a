#pragma once
// A started engine for the renderer's harnesses: the user-data plug-in
// (clone ids) and the renderer's own, and a small camera that is the level
// camera, looking along +z.

#include "core/host_log.h"
#include "framework/level_camera.h"
#include "platform/rw/rp_user_data.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_raster.h"
#include "render/render_plugins.h"

inline RwCamera* StartRenderEngine() {
    HostLogOpen("/dev/null");
    RwLogSetSink([](const char*) {});
    RwEngineInit(nullptr, 0, 0x10000);
    RpUserDataPluginAttach();
    RegisterRenderPlugins();
    const RwEngineOpenParams params{0};
    RwEngineOpen(&params);
    RwEngineStart();
    RwCamera* camera = RwCameraCreate();
    RwCameraSetFrame(camera, RwFrameCreate());
    RwCameraSetRaster(camera, RwRasterCreate(32, 24, 32, rwRASTERTYPECAMERA));
    RwCameraSetZRaster(camera, RwRasterCreate(32, 24, 32, rwRASTERTYPEZBUFFER));
    RwCameraSetNearClipPlane(camera, 1.0f);
    RwCameraSetFarClipPlane(camera, 500.0f);
    SetLevelCamera(camera);
    return camera;
}

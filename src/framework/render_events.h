#pragma once
// The framework's two cameras and the render events through which
// framework objects draw into the frame. Each event carries a RwCamera*:
//   iMsgDoRender                 each frame while rendering is enabled (the main camera)
//   iMsgPreShowRaster            right after iMsgDoRender (the main camera)
//   iMsgDoRenderDirectorsCamera  registered, never sent

#include "framework/camera_setup.h"

class CEvent;

constexpr const char* kMsgDoRender = "iMsgDoRender";
constexpr const char* kMsgPreShowRaster = "iMsgPreShowRaster";
constexpr const char* kMsgDoRenderDirectorsCamera = "iMsgDoRenderDirectorsCamera";

// The main camera is the one the camera set-up holds (SetMainCamera).
RwCamera* GetMainCamera();
RwCamera* GetDirectorsCamera();
void SetDirectorsCamera(RwCamera* camera);

void RegisterRenderEvents();
void UnregisterRenderEvents();
void SetRenderEnabled(bool on);
bool RenderEnabled();
// Called once per frame by the frame renderer, after the projectiles and
// before the view model.
void SendRenderEvents();

#pragma once
// The game's cameras: the main camera with its rasters, sub-views into part
// of it, their destruction, and the field of view with the wide-screen and
// zoom settings.

struct RwCamera;

struct CameraViewRect {
    int x;
    int y;
    int width;
    int height;
};

// A camera with a colour raster and a z raster of the size (z of the given
// depth) on an identity frame; perspective, clip planes 30 and 5000; view
// window tan 30 degrees by that over the aspect ratio (left alone for height 0).
RwCamera* CameraCreate(int width, int height, int zDepth);
// A camera drawing into the rectangle of the main camera's rasters.
RwCamera* CameraCreateSubView(const CameraViewRect* rect);
// Detaches the frame's children keeping their place, leaves the world,
// destroys the frame (when nothing else hangs on it), the rasters and the camera.
void CameraDestroy(RwCamera* camera);
void CameraSetFieldOfView(RwCamera* camera, float value);

// The camera whose rasters sub-views share (the last one CameraCreate made
// with rasters).
RwCamera* MainCamera();
void SetMainCamera(RwCamera* camera);

// Settings read by CameraSetFieldOfView.
void CameraSetWideScreen(bool on);
bool CameraWideScreen();
void CameraSetZoom(bool on, float factor);
// Whether the zoom switch is on, and its factor.
bool CameraZoom(float* factor);

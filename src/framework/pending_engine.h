#pragma once
// Engine services the framework calls that the engine stand-in is still
// building: the image path, splines, the directors camera and the 2D
// animation toolkit. Their owners replace these declarations; until then
// they hold the least their callers need.

#include <cstdint>

struct RwCamera;
struct RwStream;

// A spline as read from a spline chunk. (Placeholder: carries no points;
// its first word is the chunk type, never -1.)
struct RpSpline {
    std::uint32_t type;
};

void RwImageSetPath(const char* path);
const char* RwImageGetPath();
// Reads a spline whose chunk header has been read. (Placeholder: reads
// nothing of the body.)
RpSpline* RpSplineStreamRead(RwStream* stream);
bool RpSplineDestroy(RpSpline* spline);

// A camera drawing into part of the main camera's rasters.
RwCamera* CameraCreateSubView(int x, int y, int width, int height);
bool Rt2dAnimOpen();
void Rt2dAnimClose();

// The tracking references' event "iMsgPreRpClumpDestroy" (data "RwFrame*"),
// bound while the framework runs.
void RegisterPreClumpDestroyEvent();
void UnregisterPreClumpDestroyEvent();
class CEvent;
CEvent& PreClumpDestroyEvent();

#pragma once
// The reference the rasteriser is measured beside: Mesa's software renderer
// (OSMesa) drawing the triangles one frame of ours fills, with the same
// textures and draw states (fog included), into a 512x448 RGBA buffer. The
// triangles are caught through the fill's observer while our frame is
// drawn, as screen corners after our transforms, clipping, culling and
// sorting, then replayed through OpenGL as batches of like states: Mesa
// only rasterises. The same caught triangles also replay through our own
// fill, so that the two rasterisers meet on equal work.

#include <cstddef>
#include <cstdint>

struct RwCamera;
struct RwRaster;

// Catches the triangles of the frames drawn between Begin and End.
void MesaReferenceCaptureBegin();
void MesaReferenceCaptureEnd();
// Makes the OSMesa context and uploads the caught triangles and textures;
// false (with a line on standard error) when it cannot.
bool MesaReferencePrepare();
// Draws the caught frame once and waits for its pixels; screen positions
// scaled by `scale` about the top-left corner (1: as caught).
void MesaReferenceDrawFrame(float scale = 1.0f);
// The caught triangles through our fill into the camera's raster (cleared
// first), with their states and the same scale.
void MesaReferenceDrawOurs(RwCamera* camera, float scale = 1.0f);
// Triangles caught; their area on screen at a scale, in pixels; pixels of
// the last drawn Mesa frame that are not black.
std::size_t MesaReferenceTriangles();
double MesaReferenceScreenArea(float scale);
std::size_t MesaReferenceLitPixels();
// The mean absolute difference, per colour channel (0..255), between the
// last drawn Mesa frame and a 512x448 RGBA raster; alpha is left out, as
// our blend keeps the larger alpha where OpenGL blends it.
double MesaReferenceMeanDifference(const RwRaster* ours);
// Which driver OSMesa runs (its renderer string).
const char* MesaReferenceRenderer();
void MesaReferenceShutdown();

#pragma once
// The reference the rasteriser is measured beside: Mesa's software renderer
// (OSMesa) drawing the triangles one frame of ours fills, with the same
// textures and draw states, into a 512x448 RGBA buffer. The triangles are
// caught through the fill's observer while our frame is drawn, then replayed
// through OpenGL as batches of like states.

#include <cstddef>

// Catches the triangles of the frames drawn between Begin and End.
void MesaReferenceCaptureBegin();
void MesaReferenceCaptureEnd();
// Makes the OSMesa context and uploads the caught triangles and textures;
// false (with a line on standard error) when it cannot.
bool MesaReferencePrepare();
// Draws the caught frame once and waits for its pixels.
void MesaReferenceDrawFrame();
// Triangles caught, and pixels of the last drawn frame that are not black.
std::size_t MesaReferenceTriangles();
std::size_t MesaReferenceLitPixels();
// Which driver OSMesa runs (its renderer string).
const char* MesaReferenceRenderer();
void MesaReferenceShutdown();

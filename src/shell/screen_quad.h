#pragma once
// Still screens: a texture dictionary read from a file, and one texture
// drawn as a rectangle in the fixed 512 by 448 screen space, scaled to the
// camera's raster.

struct RwCamera;
struct RwRaster;
struct RwTexDictionary;

// None when the file does not open or holds no dictionary chunk.
RwTexDictionary* LoadTexDictionaryFile(const char* path);
// Inside a camera update. left == right covers the whole screen.
void DrawScreenQuad(RwRaster* raster, int alpha, RwCamera* camera, float left, float top, float right, float bottom);
// The loading banner's texture for a language index (English outside 0..14).
const char* LoadingBannerName(int language);

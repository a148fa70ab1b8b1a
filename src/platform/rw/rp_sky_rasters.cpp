/*
 * Gives access to the shown frame and to the frame being drawn as rasters. The shown frame is
 * copied from the GS framebuffer into one static raster, so each call overwrites the picture
 * returned by the call before. The draw raster is not a copy but the current camera's own.
 */
#include "platform/rw/rp_sky_rasters.h"

#include "platform/gs/framebuffer.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_software_renderer.h"

#include <cstdint>
#include <vector>

namespace {
// Driver memory, outside the engine's allocator: a level's memory block
// never holds it.
std::vector<std::uint8_t> g_pixels;
RwRaster g_display{};
}  // namespace

RwRaster* RpSkyGetDisplayBufferRaster() {
    const Framebuffer& screen = GsFramebuffer();
    const int w = screen.Width();
    const int h = screen.Height();
    // Triangles still queued may read the raster: they draw first.
    RwSoftwareFlush();
    // Four bytes per pixel: 640 by 448 needs 1146880 bytes. Resizing may move the storage, so the
    // raster's pixel pointer is set again below.
    g_pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    const GsRgba* from = screen.Data();
    for (std::size_t i = 0, n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h); i < n; ++i) {
        g_pixels[i * 4 + 0] = from[i].r;
        g_pixels[i * 4 + 1] = from[i].g;
        g_pixels[i * 4 + 2] = from[i].b;
        g_pixels[i * 4 + 3] = 255;
    }
    g_display.parent = &g_display;
    g_display.pixels = g_pixels.data();
    g_display.width = w;
    g_display.height = h;
    g_display.depth = 32;
    g_display.stride = w * 4;
    g_display.type = rwRASTERTYPECAMERATEXTURE;
    // The vector owns the pixels, so the raster must not free them.
    g_display.ownsPixels = false;
    return &g_display;
}

RwRaster* RpSkyGetDrawBufferRaster() {
    RwCamera* camera = RwCameraGetCurrentCamera();
    return camera ? RwCameraGetRaster(camera) : nullptr;
}

#pragma once
// The console driver's two frame rasters: the display raster (the frame on
// screen, the last one shown) and the draw raster (the frame being drawn).
// Here the display raster is read back from the display framebuffer into
// storage of the driver's own, opaque, as the screen shows no alpha; the
// draw raster is the raster of the camera whose update is open.

struct RwRaster;

// The frame on screen, read back at this call.
RwRaster* RpSkyGetDisplayBufferRaster();
// The raster being drawn into; none outside a camera update.
RwRaster* RpSkyGetDrawBufferRaster();

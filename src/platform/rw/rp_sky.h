#pragma once
// Services of the console driver that the game calls. The software renderer
// keeps what affects drawing (the texture mip-map K, the light block, the
// true-clipper choice for inspection) and records the rest as no-ops: the
// texture cache flush and the camera recording draw nothing here.

#include "platform/rw/rw_software_lighting.h"
#include "platform/rw/rw_types.h"

struct RpLight;
struct RwCamera;
struct RwTexture;

// The driver's DMA packet queue flushed: the triangles queued draw, and
// what was sent straight to the GS since the last flush (the movie
// player's frames, image transfers into a display buffer) reaches the
// screen over the picture there. Each flip flushes first.
void RpSkyFlushDmaQueue();
// DMA packet memory for the driver (size in bytes, packet count, caller buffer or null).
bool RpSkyReserveDmaMemory(RwUInt32 bytes, RwUInt32 packets, void* buffer);
// A 32-bit z buffer whose largest z is 16777215 (else 16-bit, 65535).
bool RpSkySelectDeepZBuffer(bool on);
RwUInt32 RpSkyGetMaxZ();
// The true clippers of the strip and list code; the software renderer clips
// every triangle either way, so the choice is kept and recorded.
bool RpSkySelectTrueTSClipper(bool on);
bool RpSkySelectTrueTLClipper(bool on);
bool RpSkyGetTrueTSClipper();
bool RpSkyGetTrueTLClipper();
// The mip-map K of a texture (kept on the texture; sampling reads the base level).
bool RpSkyTextureSetMipmapK(RwTexture* texture, RwReal k);
RwReal RpSkyTextureGetMipmapK(const RwTexture* texture);
// The K of a texture that was never given one.
constexpr RwReal rpSKYDEFAULTMIPMAPK = 0.0f;

// Empties the driver's texture cache: recorded, nothing to do here.
void RpSkyTextureCacheFlush();
// The driver's per-camera recording after a camera update began: recorded.
void RpSkyCameraRecord(RwCamera* camera);

constexpr RwInt32 rpSKYLIGHTLISTSIZE = 8;
// The VU1 light block of the world-style pipelines: an ambient light (or
// null) and two lists of eight lights (null entries are empty). The colours
// and directions as they are now are kept until the next upload.
void RpSkyUploadLightBlock(const RpLight* ambient, const RpLight* const* first, const RpLight* const* second);
const RwSoftwareLights* RpSkyGetLightBlock();

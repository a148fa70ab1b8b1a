#pragma once
// Settings of the console driver that the game makes at start-up; the
// software framebuffer keeps them for inspection and otherwise ignores them.

#include "platform/rw/rw_types.h"

struct RwTexture;

// DMA packet memory for the driver (size in bytes, packet count, caller buffer or null).
bool RpSkyReserveDmaMemory(RwUInt32 bytes, RwUInt32 packets, void* buffer);
// A 32-bit z buffer whose largest z is 16777215 (else 16-bit, 65535).
bool RpSkySelectDeepZBuffer(bool on);
RwUInt32 RpSkyGetMaxZ();
bool RpSkySelectTrueTSClipper(bool on);
bool RpSkySelectTrueTLClipper(bool on);
bool RpSkyTextureSetMipmapK(RwTexture* texture, RwReal k);
RwReal RpSkyTextureGetMipmapK(const RwTexture* texture);

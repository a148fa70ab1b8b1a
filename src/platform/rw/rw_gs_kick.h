#pragma once
// The GS's drawing path for packets that vector-unit programs kick
// (XGKICK): GIF tags in PACKED mode with PRE and PRIM, and the registers
// ST, RGBAQ, XYZ2 and A+D, drawn through the software renderer into the
// current camera. Triangles and triangle strips are drawn; a vertex with
// the kick-suppress bit (bit 15 of XYZ2's last word) only enters the queue.
//
// GS window coordinates (4 fraction bits) become pixels of the camera's
// raster: the window [1792, 2304) x [1824, 2272) spans it. GS depth is
// linear in 1 / camera depth as the depth mapping says, and is turned back
// into camera depth for the z test. GS colours are 128 for full intensity.
// Texture coordinates are STQ (s / q, t / q); with PRIM's texture bit the
// render states' texture raster is sampled.

#include <cstddef>
#include <cstdint>

#include "platform/gs/gs_gif.h"

// GS depth = scale / camera depth + offset.
struct RwGsDepthMapping {
    float scale;
    float offset;
};
void RwGsSetDepthMapping(const RwGsDepthMapping& mapping);
RwGsDepthMapping RwGsGetDepthMapping();

// Processes GIF tags and their data (qwc quadwords at most); stops after a
// tag with EOP. Returns the quadwords taken.
std::size_t RwGsKick(const GsQword* packet, std::size_t qwc);

struct RwGsKickStats {
    int kicks;
    int vertices;
    int triangles;
};
const RwGsKickStats& RwGsGetKickStats();
void RwGsResetKickStats();

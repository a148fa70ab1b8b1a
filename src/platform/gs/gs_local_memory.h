#pragma once
// The graphics synthesiser's 4 MB local memory, addressed in 256-byte
// blocks. Our layout is linear: pixel (x, y) of a buffer at block B with
// width W (in 64-pixel units) lies at B * 256 + (y * W * 64 + x) * size.

#include <cstdint>

enum GsPixelFormat {
    SCE_GS_PSMCT32 = 0x00,
    SCE_GS_PSMCT24 = 0x01,
    SCE_GS_PSMCT16 = 0x02,
    SCE_GS_PSMCT16S = 0x0a,
    SCE_GS_PSMT8 = 0x13,
    SCE_GS_PSMT4 = 0x14,
    SCE_GS_PSMT8H = 0x1b,
    SCE_GS_PSMT4HL = 0x24,
    SCE_GS_PSMT4HH = 0x2c,
    SCE_GS_PSMZ32 = 0x30,
    SCE_GS_PSMZ24 = 0x31,
    SCE_GS_PSMZ16 = 0x32,
    SCE_GS_PSMZ16S = 0x3a,
};

constexpr std::uint32_t kGsMemoryBytes = 4 * 1024 * 1024;

// Bits per pixel of a format, 0 for an unknown one.
int GsBitsPerPixel(int psm);
// Writes w by h pixels of the format at (x, y) of the buffer; rows of src
// are packed (w * bits / 8 bytes, 4-bit rows rounded down). Writes outside
// the memory are dropped.
void GsMemWriteRect(int block, int bufferWidth, int psm, int x, int y, int w, int h, const void* src);
// One pixel's value: a palette index for 4- and 8-bit formats, ABGR-packed
// colour (R in the low byte) for 32-bit ones.
std::uint32_t GsMemReadPixel(int block, int bufferWidth, int psm, int x, int y);
void GsMemWritePixel32(int block, int bufferWidth, int x, int y, std::uint32_t abgr);
void GsMemClear();

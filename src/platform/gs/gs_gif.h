#pragma once
// The GS's packet path (GIF): register writes in A+D form, image transfers
// into local memory, and drawing of sprites into the current frame buffer.

#include <cstddef>
#include <cstdint>

enum GsRegister {
    GS_PRIM = 0x00,
    GS_RGBAQ = 0x01,
    GS_UV = 0x03,
    GS_XYZ2 = 0x05,
    GS_TEX0_1 = 0x06,
    GS_TEX1_1 = 0x14,
    GS_XYOFFSET_1 = 0x18,
    GS_MIPTBP1_1 = 0x34,
    GS_MIPTBP2_1 = 0x36,
    GS_TEXFLUSH = 0x3f,
    GS_TEST_1 = 0x47,
    GS_FRAME_1 = 0x4c,
    GS_ZBUF_1 = 0x4e,
    GS_BITBLTBUF = 0x50,
    GS_TRXPOS = 0x51,
    GS_TRXREG = 0x52,
    GS_TRXDIR = 0x53,
};

// One 128-bit quadword as two 64-bit halves (low first).
struct GsQword {
    std::uint64_t lo;
    std::uint64_t hi;
};

// A GIF tag: nloop quadwords of register data follow; A+D is register 0xE.
GsQword GsGifTag(int nloop, bool eop, int flg, int nreg, std::uint64_t regs);
GsQword GsAd(int reg, std::uint64_t value);

// Processes a GIF packet of qwc quadwords (tags and their data).
void GsGifProcess(const GsQword* packet, std::size_t qwc);
// Writes one register directly.
void GsWriteRegister(int reg, std::uint64_t value);
std::uint64_t GsReadRegister(int reg);

// Counters for checks: sprites drawn, texture flushes, image transfers.
struct GsStats {
    int sprites;
    int texFlushes;
    int imageTransfers;
};
const GsStats& GsGetStats();
// Counts one image transfer (the image-load path calls it).
void GsCountImageTransfer();
void GsResetStats();

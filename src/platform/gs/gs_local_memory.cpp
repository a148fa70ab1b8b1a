/*
 * Keeps the GS's local memory as one flat byte array and converts pixels on the way in and out.
 * Pixel reads and writes go through BitAddress, which turns buffer, format and position into a bit
 * offset or refuses them, so the range check lives in one place. The array is created zeroed on
 * first use and never changes size.
 */
#include "platform/gs/gs_local_memory.h"

#include <cstring>
#include <vector>

namespace {

std::vector<std::uint8_t>& Mem() {
    static std::vector<std::uint8_t> mem(kGsMemoryBytes);
    return mem;
}

// Bit address of a pixel, or -1 outside the memory.
std::int64_t BitAddress(int block, int bufferWidth, int psm, int x, int y) {
    int bpp = GsBitsPerPixel(psm);
    // x is not checked against the buffer's width: a column past it addresses the next row.
    if (bpp == 0 || block < 0 || bufferWidth <= 0 || x < 0 || y < 0) return -1;
    std::int64_t pixel = static_cast<std::int64_t>(y) * bufferWidth * 64 + x;
    // At block 3584, width 8 and 32 bits, pixel (3, 2) is number 1027 and starts at byte 917504 +
    // 4108 = 921612.
    std::int64_t bit = static_cast<std::int64_t>(block) * 256 * 8 + pixel * bpp;
    // The whole pixel has to fit, so callers can touch all its bytes without a further check.
    if (bit + bpp > static_cast<std::int64_t>(kGsMemoryBytes) * 8) return -1;
    return bit;
}

}  // namespace

int GsBitsPerPixel(int psm) {
    switch (psm) {
        case SCE_GS_PSMCT32:
        case SCE_GS_PSMZ32: return 32;
        case SCE_GS_PSMCT24:
        case SCE_GS_PSMZ24: return 24;
        case SCE_GS_PSMCT16:
        case SCE_GS_PSMCT16S:
        case SCE_GS_PSMZ16:
        case SCE_GS_PSMZ16S: return 16;
        case SCE_GS_PSMT8:
        case SCE_GS_PSMT8H: return 8;
        case SCE_GS_PSMT4:
        case SCE_GS_PSMT4HL:
        case SCE_GS_PSMT4HH: return 4;
        default: return 0;
    }
}

void GsMemWriteRect(int block, int bufferWidth, int psm, int x, int y, int w, int h, const void* src) {
    int bpp = GsBitsPerPixel(psm);
    if (bpp == 0 || w <= 0 || h <= 0 || !src) return;
    const auto* in = static_cast<const std::uint8_t*>(src);
    std::size_t rowBytes = static_cast<std::size_t>(w) * bpp / 8;
    auto& mem = Mem();
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* r = in + row * rowBytes;
        if (bpp == 4) {
            for (int col = 0; col < w; ++col) {
                std::int64_t bit = BitAddress(block, bufferWidth, psm, x + col, y + row);
                if (bit < 0) continue;
                std::uint8_t nibble = (col & 1) ? (r[col / 2] >> 4) : (r[col / 2] & 0xF);
                std::uint8_t& b = mem[static_cast<std::size_t>(bit / 8)];
                // Two pixels share a byte, the even column in the low half, so the other half must
                // be kept.
                b = (bit & 4) ? static_cast<std::uint8_t>((b & 0x0F) | (nibble << 4)) : static_cast<std::uint8_t>((b & 0xF0) | nibble);
            }
            continue;
        }
        // A row with either end outside the memory is dropped whole, whereas a 4-bit row loses
        // just the pixels outside.
        std::int64_t first = BitAddress(block, bufferWidth, psm, x, y + row);
        std::int64_t last = BitAddress(block, bufferWidth, psm, x + w - 1, y + row);
        if (first < 0 || last < 0) continue;
        std::memcpy(&mem[static_cast<std::size_t>(first / 8)], r, rowBytes);
    }
}

std::uint32_t GsMemReadPixel(int block, int bufferWidth, int psm, int x, int y) {
    std::int64_t bit = BitAddress(block, bufferWidth, psm, x, y);
    if (bit < 0) return 0;
    const std::uint8_t* p = &Mem()[static_cast<std::size_t>(bit / 8)];
    switch (GsBitsPerPixel(psm)) {
        case 32: return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        // These pixels carry no alpha, so it reads as 0x80, the factor that leaves a value
        // unchanged in the sprite code's modulation.
        case 24: return p[0] | (p[1] << 8) | (p[2] << 16) | 0x80000000u;
        // Five bits widen by a shift of 3, so 31 becomes 248, not 255; 0x801F reads as 0x800000F8.
        case 16: {
            std::uint32_t v = p[0] | (p[1] << 8);
            std::uint32_t r = (v & 31) << 3, g = ((v >> 5) & 31) << 3, b = ((v >> 10) & 31) << 3;
            return r | (g << 8) | (b << 16) | ((v & 0x8000) ? 0x80000000u : 0);
        }
        case 8: return p[0];
        case 4: return (bit & 4) ? (p[0] >> 4) : (p[0] & 0xF);
        default: return 0;
    }
}

void GsMemWritePixel32(int block, int bufferWidth, int x, int y, std::uint32_t abgr) {
    std::int64_t bit = BitAddress(block, bufferWidth, SCE_GS_PSMCT32, x, y);
    if (bit < 0) return;
    std::uint8_t* p = &Mem()[static_cast<std::size_t>(bit / 8)];
    p[0] = abgr & 0xFF;
    p[1] = (abgr >> 8) & 0xFF;
    p[2] = (abgr >> 16) & 0xFF;
    p[3] = (abgr >> 24) & 0xFF;
}

void GsMemClear() { std::fill(Mem().begin(), Mem().end(), 0); }

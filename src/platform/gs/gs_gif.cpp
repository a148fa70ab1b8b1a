/*
 * Interprets GIF packets in software: GsGifProcess splits a packet into tags and data, sending A+D
 * pairs to GsWriteRegister and image words to ImagePixel. Register writes are stored and some act
 * at once: a second XYZ2 can draw a sprite, and TRXDIR starts a transfer. Both paths end in GS
 * local memory. One Gs object holds the state and outlives the packet, so whatever a sprite or
 * transfer depends on must be written before the register that triggers it.
 */
#include "platform/gs/gs_gif.h"
#include "platform/gs/gs_display.h"

#include "platform/gs/gs_local_memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct Vertex {
    int x, y;        // pixels with 4 fractional bits, before the offset
    int u, v;        // texels with 4 fractional bits
    std::uint32_t rgba;
};

struct Gs {
    std::uint64_t regs[0x100] = {};
    Vertex queue[2] = {};
    int queued = 0;
    std::uint64_t rgbaq = 0;
    std::uint64_t uv = 0;
    // Pending IMAGE transfer (host to local memory, 32-bit pixels): its
    // buffer, its rectangle and the next pixel; pixels left 0 when none.
    int trxLeft = 0;
    int trxBlock = 0, trxWidth = 0, trxX = 0, trxY = 0, trxW = 0, trxH = 0, trxAt = 0;
    GsStats stats{};
};

Gs& G() {
    static Gs g;
    return g;
}

std::uint64_t Bits(std::uint64_t v, int lo, int n) { return (v >> lo) & ((std::uint64_t{1} << n) - 1); }

// The palette entry that index i reads in the CSM1 arrangement of a 16x16 CLUT.
int Csm1Index(int i) { return (i & 0xE7) | ((i & 0x08) << 1) | ((i & 0x10) >> 1); }

// Coordinates past the edge clamp to the border texel, so a texture never repeats. 4- and 8-bit
// texels are palette indices and need a second read, from the CLUT that the same TEX0 value names.
std::uint32_t SampleTexture(std::uint64_t tex0, int tu, int tv) {
    int tbp = static_cast<int>(Bits(tex0, 0, 14));
    int tbw = static_cast<int>(Bits(tex0, 14, 6));
    int psm = static_cast<int>(Bits(tex0, 20, 6));
    int tw = 1 << Bits(tex0, 26, 4);
    int th = 1 << Bits(tex0, 30, 4);
    tu = std::clamp(tu, 0, tw - 1);
    tv = std::clamp(tv, 0, th - 1);
    std::uint32_t texel = GsMemReadPixel(tbp, tbw, psm, tu, tv);
    int bpp = GsBitsPerPixel(psm);
    if (bpp == 8 || bpp == 4) {
        int cbp = static_cast<int>(Bits(tex0, 37, 14));
        int cpsm = static_cast<int>(Bits(tex0, 51, 4));
        // Csm1Index swaps bits 3 and 4, so index 8 becomes entry 16, at column 0 of row 1, and
        // index 16 becomes entry 8. 4-bit indices run in plain order over rows of 8.
        int index = bpp == 8 ? Csm1Index(static_cast<int>(texel)) : static_cast<int>(texel);
        int cw = bpp == 8 ? 16 : 8;
        return GsMemReadPixel(cbp, 1, cpsm, index % cw, index / cw);
    }
    return texel;
}

// 128 stands for 1.0: 100 * 64 / 128 gives 50, while 200 * 255 / 128 would be 398 and is held at
// 255.
std::uint8_t Modulate(std::uint32_t a, std::uint32_t b) { return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, a * b / 128)); }

// Fills the rectangle between two corners, flat in the second vertex's colour unless PRIM turns
// texturing on. The stats count it even when it covers no pixel.
void DrawSprite(Gs& g, const Vertex& a, const Vertex& b) {
    std::uint64_t prim = g.regs[GS_PRIM];
    std::uint64_t frame = g.regs[GS_FRAME_1];
    std::uint64_t offset = g.regs[GS_XYOFFSET_1];
    int ofx = static_cast<int>(Bits(offset, 0, 16));
    int ofy = static_cast<int>(Bits(offset, 32, 16));
    int fbp = static_cast<int>(Bits(frame, 0, 9)) * 32;  // 8-KB pages to blocks
    int fbw = static_cast<int>(Bits(frame, 16, 6));
    // Right and bottom edges are exclusive: with an offset of 1792 pixels, corners at 1792 and
    // 1808 fill columns 0 to 15. An empty span skips the loops, so the divisions below never see a
    // zero width or height.
    int x0 = (std::min(a.x, b.x) - ofx) >> 4, x1 = (std::max(a.x, b.x) - ofx) >> 4;
    int y0 = (std::min(a.y, b.y) - ofy) >> 4, y1 = (std::max(a.y, b.y) - ofy) >> 4;
    bool textured = Bits(prim, 4, 1);
    std::uint64_t tex0 = g.regs[GS_TEX0_1];
    bool tcc = Bits(tex0, 34, 1);
    ++g.stats.sprites;
    for (int y = y0; y < y1; ++y) {
        if (y < 0) continue;
        for (int x = x0; x < x1; ++x) {
            // In the linear layout a column past the buffer's width would land in the next row.
            if (x < 0 || x >= fbw * 64) continue;
            std::uint32_t c = b.rgba;
            if (textured) {
                // Nearest texel at the pixel's centre, across the sprite's UV span.
                float fx = (static_cast<float>(x - x0) + 0.5f) / static_cast<float>(x1 - x0);
                float fy = (static_cast<float>(y - y0) + 0.5f) / static_cast<float>(y1 - y0);
                // For a 16-pixel sprite with u from 0 to 256, column 3 gives 256 * 3.5 / 16 / 16 =
                // 3.5, which is texel 3.
                float u = (a.u + (b.u - a.u) * fx) / 16.0f;
                float v = (a.v + (b.v - a.v) * fy) / 16.0f;
                std::uint32_t t = SampleTexture(tex0, static_cast<int>(std::floor(u)), static_cast<int>(std::floor(v)));
                std::uint32_t r = Modulate(t & 0xFF, c & 0xFF);
                std::uint32_t gg = Modulate((t >> 8) & 0xFF, (c >> 8) & 0xFF);
                std::uint32_t bb = Modulate((t >> 16) & 0xFF, (c >> 16) & 0xFF);
                std::uint32_t al = tcc ? Modulate(t >> 24, c >> 24) : (c >> 24);
                c = r | (gg << 8) | (bb << 16) | (al << 24);
            }
            GsMemWritePixel32(fbp, fbw, x, y, c);
        }
    }
}

// Joins the current UV and RGBAQ to the position, so both must be written before XYZ2. The queue
// empties at two whatever the type, which keeps the index within the array; only type 6 draws.
void Kick(Gs& g, std::uint64_t xyz) {
    Vertex v;
    v.x = static_cast<int>(Bits(xyz, 0, 16));
    v.y = static_cast<int>(Bits(xyz, 16, 16));
    v.u = static_cast<int>(Bits(g.uv, 0, 14));
    v.v = static_cast<int>(Bits(g.uv, 16, 14));
    v.rgba = static_cast<std::uint32_t>(g.rgbaq);
    g.queue[g.queued++] = v;
    int type = static_cast<int>(Bits(g.regs[GS_PRIM], 0, 3));
    if (g.queued == 2) {
        if (type == 6) DrawSprite(g, g.queue[0], g.queue[1]);
        g.queued = 0;
    }
}

}  // namespace

// An nreg of 16 is stored as 0, which GsGifProcess turns back into 16.
GsQword GsGifTag(int nloop, bool eop, int flg, int nreg, std::uint64_t regs) {
    GsQword q;
    q.lo = static_cast<std::uint64_t>(nloop & 0x7FFF) | (static_cast<std::uint64_t>(eop) << 15) |
           (static_cast<std::uint64_t>(flg & 3) << 58) | (static_cast<std::uint64_t>(nreg & 0xF) << 60);
    q.hi = regs;
    return q;
}

GsQword GsAd(int reg, std::uint64_t value) { return GsQword{value, static_cast<std::uint64_t>(reg)}; }

void GsWriteRegister(int reg, std::uint64_t value) {
    Gs& g = G();
    if (reg < 0 || reg >= 0x100) return;
    g.regs[reg] = value;
    switch (reg) {
        // A new PRIM drops a lone first vertex, so it cannot pair with one of the next primitive.
        case GS_PRIM: g.queued = 0; break;
        case GS_RGBAQ: g.rgbaq = value; break;
        case GS_UV: g.uv = value; break;
        case GS_XYZ2: Kick(g, value); break;
        case GS_TEXFLUSH: ++g.stats.texFlushes; break;
        case GS_TRXDIR: {
            // Only host-to-local transfers of 32-bit pixels are modelled.
            const std::uint64_t buf = g.regs[GS_BITBLTBUF], pos = g.regs[GS_TRXPOS], size = g.regs[GS_TRXREG];
            // The rectangle is copied from the registers as they stand now, so later writes to
            // them do not alter a running transfer. A new TRXDIR replaces an unfinished one.
            g.trxBlock = static_cast<int>(Bits(buf, 32, 14));
            g.trxWidth = static_cast<int>(Bits(buf, 48, 6));
            g.trxX = static_cast<int>(Bits(pos, 32, 11));
            g.trxY = static_cast<int>(Bits(pos, 48, 11));
            g.trxW = static_cast<int>(Bits(size, 0, 12));
            g.trxH = static_cast<int>(Bits(size, 32, 12));
            g.trxAt = 0;
            const bool toLocal = Bits(value, 0, 2) == 0 && Bits(buf, 56, 6) == SCE_GS_PSMCT32;
            g.trxLeft = toLocal ? g.trxW * g.trxH : 0;
            if (g.trxLeft > 0) {
                ++g.stats.imageTransfers;
                // This runs before any pixel arrives, so the display flush must wait until the
                // IMAGE data has been processed.
                GsNoteImageTransfer(g.trxBlock, g.trxWidth, g.trxX, g.trxY, g.trxW, g.trxH);
            }
            break;
        }
        default: break;
    }
}

namespace {

void ImagePixel(Gs& g, std::uint32_t pixel) {
    // Surplus words, such as padding in the last quadword, are dropped.
    if (g.trxLeft <= 0 || g.trxW <= 0) return;
    // Fills row by row: in a 16-wide rectangle pixel 18 goes to column 2 of row 1.
    GsMemWritePixel32(g.trxBlock, g.trxWidth, g.trxX + g.trxAt % g.trxW, g.trxY + g.trxAt / g.trxW, pixel);
    ++g.trxAt;
    --g.trxLeft;
}

}  // namespace

std::uint64_t GsReadRegister(int reg) { return reg >= 0 && reg < 0x100 ? G().regs[reg] : 0; }

// Every read is bounded by qwc, so a packet shorter than its tags announce simply ends. A tag with
// EOP ends the packet even when quadwords remain.
void GsGifProcess(const GsQword* packet, std::size_t qwc) {
    std::size_t i = 0;
    while (i < qwc) {
        GsQword tag = packet[i++];
        int nloop = static_cast<int>(Bits(tag.lo, 0, 15));
        bool eop = Bits(tag.lo, 15, 1);
        int flg = static_cast<int>(Bits(tag.lo, 58, 2));
        int nreg = static_cast<int>(Bits(tag.lo, 60, 4));
        if (nreg == 0) nreg = 16;
        if (flg == 0) {
            // PACKED: only the A+D descriptor is modelled.
            for (int n = 0; n < nloop && i < qwc; ++n) {
                for (int r = 0; r < nreg && i < qwc; ++r) {
                    int desc = static_cast<int>(Bits(tag.hi, r * 4, 4));
                    GsQword d = packet[i++];
                    if (desc == 0xE) GsWriteRegister(static_cast<int>(d.hi & 0xFF), d.lo);
                }
            }
        } else if (flg == 2) {
            // IMAGE: the data goes to the transfer set up by BITBLTBUF, TRXPOS and TRXREG.
            Gs& g = G();
            for (int n = 0; n < nloop && i < qwc; ++n, ++i) {
                const GsQword& d = packet[i];
                ImagePixel(g, static_cast<std::uint32_t>(d.lo));
                ImagePixel(g, static_cast<std::uint32_t>(d.lo >> 32));
                ImagePixel(g, static_cast<std::uint32_t>(d.hi));
                ImagePixel(g, static_cast<std::uint32_t>(d.hi >> 32));
            }
        }
        if (eop) break;
    }
}

const GsStats& GsGetStats() { return G().stats; }
void GsResetStats() { G().stats = GsStats{}; }

// For loads that bypass TRXDIR, which counts its own transfers.
void GsCountImageTransfer() { ++G().stats.imageTransfers; }

/*
 * Puts a small paletted picture on the screen by programming the graphics synthesiser directly.
 * The start-up routine resets DMA and display, uploads picture and palette to fixed blocks of GS
 * memory, flushes the texture cache and draws one textured sprite into each of the two frame
 * buffers. The flush packet and the draw packet are both built at the scratchpad base, so the
 * flush has to finish before the sprite's packet is written.
 */
#include "game/boot_splash.h"

#include "game/boot_splash_image.h"
#include "platform/gs/gs_display.h"
#include "platform/gs/gs_gif.h"
#include "platform/gs/gs_local_memory.h"
#include "platform/gs/libgraph.h"
#include "platform/gs/scratchpad.h"
#include "platform/kernel/kernel.h"

namespace {

constexpr int kImageBlock = 10240;
constexpr int kPaletteBlock = 16352;
// 524224 bytes are 32764 quadwords, which fits the 15-bit loop count of a GIF tag (at most 32767).
constexpr std::uint32_t kMaxTransferBytes = 0x7FFC0;

// The size goes in as powers of two: 64 texels are passed as 6. Writing this register also loads
// the palette, which must already be in GS memory.
std::uint64_t Tex0(int tw, int th) {
    return static_cast<std::uint64_t>(kImageBlock) | (std::uint64_t{2} << 14) |
           (static_cast<std::uint64_t>(SCE_GS_PSMT8) << 20) | (static_cast<std::uint64_t>(tw) << 26) |
           (static_cast<std::uint64_t>(th) << 30) | (std::uint64_t{0} << 34) /* colour only */ |
           (std::uint64_t{0} << 35) /* modulate */ | (static_cast<std::uint64_t>(kPaletteBlock) << 37) |
           (static_cast<std::uint64_t>(SCE_GS_PSMCT32) << 51) | (std::uint64_t{0} << 55) /* CSM1 */ |
           (std::uint64_t{1} << 61) /* load the palette */;
}

std::uint64_t Rgbaq(int r, int g, int b, int a) {
    const float q = 1.0f;
    std::uint32_t qbits;
    __builtin_memcpy(&qbits, &q, 4);
    return static_cast<std::uint64_t>(r) | (static_cast<std::uint64_t>(g) << 8) | (static_cast<std::uint64_t>(b) << 16) |
           (static_cast<std::uint64_t>(a) << 24) | (static_cast<std::uint64_t>(qbits) << 32);
}

// Four fraction bits: 2152 becomes 34432. An x of 4096 or more would spill into the y half.
std::uint64_t Xyz(int x, int y) { return static_cast<std::uint64_t>(x << 4) | (static_cast<std::uint64_t>(y << 4) << 16); }
std::uint64_t Uv(int u, int v) { return static_cast<std::uint64_t>(u << 4) | (static_cast<std::uint64_t>(v << 4) << 16); }

// The 14-quadword draw packet: one GIF tag and 13 A+D writes.
int BuildDrawPacket(GsQword* p) {
    int tw = GsLog2Ceil(64), th = GsLog2Ceil(64);
    int n = 0;
    // The 13 must equal the number of A+D writes that follow.
    p[n++] = GsGifTag(13, true, 0, 1, 0xE);
    p[n++] = GsAd(GS_TEX1_1, 0x41);
    p[n++] = GsAd(GS_TEX0_1, Tex0(tw, th));
    p[n++] = GsAd(GS_MIPTBP1_1, 0);
    p[n++] = GsAd(GS_MIPTBP2_1, 0);
    p[n++] = GsAd(GS_TEST_1, 0);
    p[n++] = GsAd(GS_PRIM, 0x11E);
    p[n++] = GsAd(GS_UV, Uv(0, 0));
    p[n++] = GsAd(GS_RGBAQ, Rgbaq(128, 128, 128, 0));
    // XYZ2 submits a vertex with the UV and colour last written, so those come first. The two
    // corners lie 128 pixels and 64 lines apart, stretching the 64 texels to double width.
    p[n++] = GsAd(GS_XYZ2, Xyz(2152, 2084));
    p[n++] = GsAd(GS_UV, Uv(64, 64));
    p[n++] = GsAd(GS_RGBAQ, Rgbaq(128, 128, 128, 0));
    p[n++] = GsAd(GS_XYZ2, Xyz(2280, 2148));
    p[n++] = GsAd(GS_TEST_1, 0x70000);
    return n;
}

int RowBytes(int psm, int width) {
    switch (psm) {
        case SCE_GS_PSMCT32:
        case SCE_GS_PSMZ32: return width * 4;
        case SCE_GS_PSMCT24:
        case SCE_GS_PSMZ24: return width * 3;
        case SCE_GS_PSMCT16:
        case SCE_GS_PSMCT16S:
        case SCE_GS_PSMZ16:
        case SCE_GS_PSMZ16S: return width * 2;
        case SCE_GS_PSMT8:
        case SCE_GS_PSMT8H: return width;
        case SCE_GS_PSMT4:
        case SCE_GS_PSMT4HL:
        case SCE_GS_PSMT4HH: return width / 2;
        default: return 0;
    }
}

}  // namespace

void GsUploadImage(int pixelFormat, int gsBlock, int bufferWidth, int width, int height, const void* source) {
    int rowBytes = RowBytes(pixelFormat, width);
    if (rowBytes <= 0 || height < 1 || !source) return;
    int rowsPerTransfer = static_cast<int>(kMaxTransferBytes / static_cast<std::uint32_t>(rowBytes));
    if (rowsPerTransfer < 1) return;
    const auto* src = static_cast<const unsigned char*>(source);
    // With 2048-byte rows a pass takes 255 rows, so an image of 448 rows goes as 255 and then 193.
    for (int row = 0; row < height; row += rowsPerTransfer) {
        int rows = height - row < rowsPerTransfer ? height - row : rowsPerTransfer;
        sceGsLoadImage li;
        sceGsSetDefLoadImage(&li, gsBlock, bufferWidth, pixelFormat, 0, row, width, rows);
        FlushCache(0);
        sceGsExecLoadImage(&li, src + static_cast<std::size_t>(rowBytes) * row);
        // Waits for the transfer, because the next pass rebuilds li and the caller may reuse the
        // source after the return.
        sceGsSyncPath(0, 0);
    }
}

void GsTextureFlush() {
    auto* q = static_cast<GsQword*>(ScratchpadBase());
    q[0] = GsQword{2 | (std::uint64_t{7} << 28), 0};  // DMA tag "end", 2 quadwords
    q[1] = GsGifTag(1, true, 0, 1, 0xE);
    q[2] = GsAd(GS_TEXFLUSH, 0);
    FlushCache(0);
    sceDmaChan* gif = sceDmaGetChan(SCE_DMA_GIF);
    sceDmaSend(gif, q);
    sceDmaSync(gif, 0, 0);
}

// Gives the smallest k with 2^k at least n: 64 gives 6, 65 gives 7, 0 and 1 give 0.
int GsLog2Ceil(std::uint32_t n) {
    int k = 0;
    while ((std::uint64_t{1} << k) < n) ++k;
    return k;
}

void BootSplash() {
    sceDmaReset(1);
    sceGsResetPath();
    sceGsSyncV(0);
    sceGsResetGraph(0, SCE_GS_NOINTERLACE, SCE_GS_NTSC, SCE_GS_FRAME);
    for (int i = 0; i < 20; ++i) sceGsSyncV(0);

    sceGsDBuffDc db;
    sceGsSetDefDBuffDc(&db, SCE_GS_PSMCT32, 512, 224, 3, SCE_GS_PSMZ24, 1);
    FlushCache(0);
    sceGsPutDrawEnv(&db, 0);
    sceGsPutDrawEnv(&db, 1);
    sceGsSwapDBuffDc(&db, 0);
    sceGsSyncPath(0, 0);

    GsUploadImage(SCE_GS_PSMT8, kImageBlock, 2, kSplashSize, kSplashSize, kSplashData.image);
    GsUploadImage(SCE_GS_PSMCT32, kPaletteBlock, 1, 16, 16, kSplashData.palette);
    GsTextureFlush();

    auto* packet = static_cast<GsQword*>(ScratchpadBase());
    int qwc = BuildDrawPacket(packet);
    FlushCache(0);
    sceDmaChan* gif = sceDmaGetChan(SCE_DMA_GIF);
    // Sent as a plain run of quadwords, so this packet has no DMA tag, unlike the flush.
    sceDmaSendN(gif, packet, qwc);
    sceGsSyncPath(0, 0);
    sceGsSyncV(0);
    sceGsSwapDBuffDc(&db, 1);
    // The packet is still in the scratchpad and serves the second buffer unchanged.
    sceDmaSendN(gif, packet, qwc);
    sceGsSyncPath(0, 0);
    sceGsSyncPath(0, 0);
    sceGsSwapDBuffDc(&db, 0);
    sceGsSyncPath(0, 0);
    GsShowDisplayBuffer();
}

/*
 * Runs the boot splash, then reads displayed pixels back and compares them with colours worked out
 * directly from the splash image and palette. The drawing counters are global state, so they are
 * reset before each measured call. A second test drives the upload routine alone and checks how
 * many transfers each image size is cut into.
 */
#include "game/boot_splash.h"
#include "game/boot_splash_image.h"
#include "platform/gs/gs_gif.h"
#include "platform/gs/gs_local_memory.h"
#include "platform/gs/libgraph.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The colour the palette gives an image index (CSM1 storage, R in the low byte).
std::uint32_t PaletteColour(int index) {
    // Swaps bits 3 and 4 of the index and keeps the rest: index 8 reads slot 16, at byte 64, and
    // index 16 reads slot 8.
    int slot = (index & 0xE7) | ((index & 0x08) << 1) | ((index & 0x10) >> 1);
    const std::uint8_t* c = &kSplashData.palette[slot * 4];
    // The fourth byte is left out, which is why the pixels compared with this are masked to 24
    // bits.
    return c[0] | (c[1] << 8) | (c[2] << 16);
}

}  // namespace

TEST(BootSplash, ShowsTheImageDoubledInWidthInBothBuffers) {
    GsResetStats();
    BootSplash();
    EXPECT_EQ(GsCurrentBuffer(), 0);
    EXPECT_EQ(GsGetStats().sprites, 2) << "one sprite into each buffer";
    EXPECT_EQ(GsGetStats().texFlushes, 1);
    EXPECT_EQ(GsGetStats().imageTransfers, 2);
    // The sprite covers (360, 148) to (488, 212) of the 224-line buffer.
    for (int ty : {0, 20, 31, 45, 63}) {
        for (int tx : {0, 16, 32, 40, 63}) {
            int want = kSplashData.image[ty * kSplashSize + tx];
            for (int half : {0, 1}) {
                // Each texel spans two pixels across, and a buffer line is two display rows: texel
                // (63, 63) is read at x 486 and 487, y 422.
                std::uint32_t got = GsDisplayPixel(360 + 2 * tx + half, (148 + ty) * 2) & 0xFFFFFF;
                EXPECT_EQ(got, PaletteColour(want)) << "texel " << tx << "," << ty;
            }
        }
    }
    EXPECT_EQ(GsDisplayPixel(359, 300) & 0xFFFFFF, 0u) << "left of the sprite stays cleared";
    EXPECT_EQ(GsDisplayPixel(400, 2 * 147) & 0xFFFFFF, 0u) << "above it too";
    EXPECT_EQ(GsDisplayPixel(488, 2 * 180) & 0xFFFFFF, 0u) << "the right edge is exclusive";
    EXPECT_NE(PaletteColour(kSplashData.image[32 * 64 + 32]), 0u) << "the emblem is not black";
    // Pixel (424, 360) falls on texel (32, 32), the one just found not black, so a cleared buffer
    // would not match a drawn one.
    sceGsDBuffDc db;
    sceGsSetDefDBuffDc(&db, SCE_GS_PSMCT32, 512, 224, 3, SCE_GS_PSMZ24, 1);
    sceGsSwapDBuffDc(&db, 1);
    std::uint32_t inOne = GsDisplayPixel(424, 360);
    sceGsSwapDBuffDc(&db, 0);
    EXPECT_EQ(inOne, GsDisplayPixel(424, 360)) << "both buffers hold the image";
}

TEST(BootSplash, UploadsAreCutIntoTransfersBelowTheLimit) {
    struct Case {
        int psm, width, height, transfers;
    } cases[] = {
        {SCE_GS_PSMT8, 64, 64, 1},
        {SCE_GS_PSMCT32, 1024, 1024, 9},  // 127 rows of 4096 bytes each, then 8
        {SCE_GS_PSMT4, 65, 4, 1},         // row size rounds down to 32 bytes
        {0x3F, 64, 64, 0},                // unknown format
        {SCE_GS_PSMCT32, 64, 0, 0},       // no rows
    };
    // Sized for the largest case, 1024 x 1024 at 4 bytes a pixel.
    std::vector<unsigned char> src(1024 * 1024 * 4, 0x5A);
    for (const Case& c : cases) {
        // Without a reset for each case the counts would add up, and the third would read 11
        // instead of 1.
        GsResetStats();
        GsUploadImage(c.psm, 0, 16, c.width, c.height, src.data());
        EXPECT_EQ(GsGetStats().imageTransfers, c.transfers) << c.psm << " " << c.width << "x" << c.height;
    }
    EXPECT_EQ(GsLog2Ceil(64), 6);
    // One past a power of two must round up, since 2^6 holds only 64.
    EXPECT_EQ(GsLog2Ceil(65), 7);
    EXPECT_EQ(GsLog2Ceil(1), 0);
    EXPECT_EQ(GsLog2Ceil(0), 0);
}

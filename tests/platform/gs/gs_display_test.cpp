#include "platform/gs/gs_display.h"

#include "platform/gs/framebuffer.h"
#include "platform/gs/gs_gif.h"
#include "platform/gs/gs_local_memory.h"
#include "platform/kernel/clock_source.h"

#include <gtest/gtest.h>

namespace {

// Under the virtual clock a frame is one sixtieth of a second whether its
// flip waits for the vertical blank or not, so the game's time never stands
// still while the frame pacing has the wait off.
TEST(GsDisplay, EveryPresentedFrameMovesTheVirtualClockOneSixtieth) {
    const ClockMode mode = ClockSourceMode();
    ClockSourceSetMode(ClockMode::Virtual);
    ClockSourceReset();
    const unsigned frames = GsPresentedFrames();
    GsPresentFrame();
    EXPECT_EQ(ClockSourceNow(), kBusCyclesPerFrame);
    for (int i = 0; i < 3; ++i) GsPresentFrameAtOnce();
    EXPECT_EQ(ClockSourceNow(), 4 * kBusCyclesPerFrame);
    EXPECT_EQ(GsPresentedFrames(), frames + 4);
    GsHoldFrame();
    EXPECT_EQ(ClockSourceNow(), 4 * kBusCyclesPerFrame) << "a held frame is no new frame";
    ClockSourceReset();
    ClockSourceSetMode(mode);
}

// A host-to-local image transfer of one quadword (four pixels in a row)
// at (x, y) of the buffer at block, width in 64-pixel units.
void SendImage(int block, int width, int x, int y, std::uint32_t pixel) {
    const GsQword packet[] = {
        GsGifTag(4, false, 0, 1, 0xE),
        GsAd(GS_BITBLTBUF, static_cast<std::uint64_t>(block) << 32 | static_cast<std::uint64_t>(width) << 48),
        GsAd(GS_TRXPOS, static_cast<std::uint64_t>(x) << 32 | static_cast<std::uint64_t>(y) << 48),
        GsAd(GS_TRXREG, 4u | std::uint64_t{1} << 32),
        GsAd(GS_TRXDIR, 0),
        GsGifTag(1, true, 2, 0, 0),
        GsQword{static_cast<std::uint64_t>(pixel) << 32 | pixel, static_cast<std::uint64_t>(pixel) << 32 | pixel},
    };
    GsGifProcess(packet, sizeof packet / sizeof packet[0]);
}

// What the GIF writes into one of the display's buffers reaches the screen
// at the next DMA flush (each flip makes one), and only once; a texture
// sent elsewhere in GS memory never shows.
TEST(GsDisplay, ImagesSentIntoADisplayBufferReachTheScreenAtTheFlush) {
    GsFlushImageTransfers();
    GsMemClear();
    Framebuffer& fb = GsFramebuffer();
    const GsRgba black{0, 0, 0, 255};
    for (int x = 0; x < 8; ++x) fb.SetPixel(10 + x, 20, black), fb.SetPixel(10 + x, 30, black);
    SendImage(kGsDisplayBufferBlocks[1], kGsDisplayBufferWidth, 10, 20, 0xFF3060C0u);  // the second buffer
    SendImage(9000, 1, 10, 30, 0xFF00FF00u);                                             // a texture
    SendImage(kGsDisplayBufferBlocks[0], 4, 10, 30, 0xFF00FF00u);  // not the display's width
    EXPECT_EQ(fb.Pixel(10, 20).r, 0) << "nothing shows before the flush";
    EXPECT_TRUE(GsFlushImageTransfers());
    for (int x = 0; x < 4; ++x) {
        const GsRgba shown = fb.Pixel(10 + x, 20);
        EXPECT_EQ(shown.r, 0xC0) << x;
        EXPECT_EQ(shown.g, 0x60) << x;
        EXPECT_EQ(shown.b, 0x30) << x;
        EXPECT_EQ(fb.Pixel(10 + x, 30).g, 0) << x;
    }
    EXPECT_EQ(fb.Pixel(14, 20).r, 0) << "only the rectangle sent";
    fb.SetPixel(10, 20, black);
    EXPECT_FALSE(GsFlushImageTransfers()) << "a flush takes each image once";
    EXPECT_EQ(fb.Pixel(10, 20).r, 0);
    for (int x = 0; x < 8; ++x) fb.SetPixel(10 + x, 20, black);
    GsMemClear();
}

}  // namespace

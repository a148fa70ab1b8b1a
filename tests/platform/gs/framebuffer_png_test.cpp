// Frames are written as opaque pictures whatever alpha the renderer left.

#include "platform/gs/framebuffer.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The pixels cover alpha 0, 128 and 255, so a writer that passed alpha through would be caught.
TEST(FramebufferPng, PixelsAreWrittenOpaqueWithTheirColours) {
    Framebuffer fb(4, 2);
    fb.Clear(GsRgba{0, 0, 0, 0});
    fb.SetPixel(1, 0, GsRgba{200, 100, 50, 0});
    fb.SetPixel(2, 1, GsRgba{10, 20, 30, 128});
    fb.SetPixel(3, 1, GsRgba{1, 2, 3, 255});
    // The process id in the name keeps test runs going on side by side from overwriting each
    // other's picture.
    const std::string path = std::string(GameBinaryDir()) + "/framebuffer_png_" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(fb.WritePng(path.c_str()));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, 0u) << "no alpha channel in the file";
    // Must be set before PNG_IMAGE_SIZE and the final read, which both go by it. libpng fills in
    // alpha 255 for a file without an alpha channel, so the format check above is the real proof
    // of opacity.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    std::remove(path.c_str());
    ASSERT_EQ(pixels.size(), 4u * 2u * 4u);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Four bytes a pixel, rows of four: pixel (2, 1) starts at byte (1 * 4 + 2) * 4 = 24.
            const std::uint8_t* p = &pixels[static_cast<std::size_t>((y * 4 + x) * 4)];
            const GsRgba want = fb.Pixel(x, y);
            EXPECT_EQ(p[0], want.r) << x << "," << y;
            EXPECT_EQ(p[1], want.g) << x << "," << y;
            EXPECT_EQ(p[2], want.b) << x << "," << y;
            EXPECT_EQ(p[3], 255) << x << "," << y << ": opaque";
        }
    }
}

}  // namespace
